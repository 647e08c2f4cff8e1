#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/step_values.h"
#include "core/fatal_error.h"
#include "core/quoted.h"
#include "core/state.h"
#include "field/field_model.h"
#include "graphics/simulate.h"
#include "platform/graphics_kernel.h"
#include "platform/text_console.h"
#include "tests/support/gif_reader.h"
#include "tests/support/png_reader.h"

namespace vorti {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Line(const std::string& text, int row) {
  std::stringstream s(text);
  std::string line;
  for (int i = 0; i <= row; ++i) std::getline(s, line);
  return line;
}

class HeadlessHostTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/headless_host_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    if (host_) DetachHost(*host_);
    std::filesystem::remove_all(folder_);
  }

  // Attaches a headless host that types script.
  void Start(const std::string& script, HeadlessSettings settings = {}) {
    ParsedKeyScript parsed = ParseKeyScript(script);
    ASSERT_FALSE(parsed.Error) << parsed.Error->Message;
    host_ = std::make_unique<HeadlessHost>(std::move(parsed.Script), "test", std::move(settings));
    AttachHost(*host_);
  }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_;
  std::unique_ptr<HeadlessHost> host_;
};

using HeadlessHostDeathTest = HeadlessHostTest;

TEST(OpenHeadlessHostTest, RefusesABadOrMissingScriptBeforeTheStart) {
  struct Case {
    std::string Script;
    std::string File;  // read instead of Script
    std::string Name;
    std::string Error;  // empty: opens
    std::optional<std::string> Preset = std::nullopt;
    std::optional<std::string> Coils = std::nullopt;
  };
  const std::string record = "{gif a.gif 10}{steps 10}{esc}";
  const Case cases[] = {
      {"2\n{esc}", "", "--keys", ""},
      {"", "", "--keys", ""},
      {"2\n{foo}", "", "demo.keys", "key script demo.keys, line 2, column 1: unknown name \"{foo}\""},
      {"", "", "", "give it with --keys=SCRIPT or --keys-file=FILE"},
      {"", "/dev/null", "/dev/null", ""},
      {"", "/", "\"/\"", "cannot read the key script \"/\": Is a directory"},
      {"", "/nonexistent/demo.keys", "\"/nonexistent/demo.keys\"",
       "cannot read the key script \"/nonexistent/demo.keys\": No such file"},
      // The answers typed for the person start the animation before the script's first item.
      {record, "", "--keys",
       "line 1, column 1: {gif} records the animation, and none runs before the first key"},
      {record, "", "--keys", "", "two-phase"},
      {record, "", "--keys", "", std::nullopt, "0,10,50,0;90,10,50,90"},
      {"{gif a.gif 10}{steps 9}{esc}", "", "--keys", "but only 9 follow it", "two-phase"},
  };
  for (const Case& c : cases) {
    HostOptions options;
    options.KeyScript = c.Script;
    options.KeyScriptFile = c.File;
    options.KeyScriptName = c.Name;
    options.Preset = c.Preset;
    options.Coils = c.Coils;
    std::string error;
    const std::unique_ptr<Host> host = OpenHeadlessHost(options, error);
    EXPECT_EQ(host == nullptr, !c.Error.empty()) << c.Script;
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
  }
}

TEST_F(HeadlessHostTest, RunOfKeysGoesIntoTheQueueUpToTheNextItem) {
  Start("x{up}{f10}{ctrl-break}y{text " + File("t.txt") + "}z");
  auto machine = std::make_unique<Machine>();
  host_->Poll(*machine);
  EXPECT_EQ(std::vector<uint8_t>(machine->Keys.begin(), machine->Keys.end()),
            (std::vector<uint8_t>{'x', 0, 72, 0, 68, 'y'}));
  EXPECT_TRUE(machine->CtrlBreak);
  EXPECT_FALSE(std::filesystem::exists(File("t.txt")));

  machine->Keys.clear();
  machine->CtrlBreak = false;
  host_->WaitForKey(*machine, std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(File("t.txt")));
  EXPECT_EQ(std::vector<uint8_t>(machine->Keys.begin(), machine->Keys.end()), std::vector<uint8_t>{'z'});
}

TEST_F(HeadlessHostTest, KeysTypedAheadAreReadBeforeTheScriptGoesOn) {
  Start("ab{steps 2}c");
  EXPECT_EQ(NextKey(), 'a');
  EXPECT_TRUE(KeyWaiting());  // "b" is still queued: the steps must not start yet
  EXPECT_EQ(NextKey(), 'b');
  EXPECT_FALSE(KeyWaiting());
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), 'c');
}

TEST_F(HeadlessHostTest, ALongRunOfKeysIsQueuedAsTheProgramReadsIt) {
  std::string script;
  std::vector<uint8_t> keys;
  for (int i = 0; i < 5000; ++i) {
    const auto letter = static_cast<uint8_t>('a' + i % 26);
    if (i % 100 == 0) {
      script += "{f10}";
      keys.insert(keys.end(), {0, KeyCode::F1 + 9});
    } else {
      script += static_cast<char>(letter);
      keys.push_back(letter);
    }
  }
  Start(script + "{text " + File("t.txt") + "}x");
  std::vector<uint8_t> read;
  size_t most_queued = 0;
  while (read.size() < keys.size()) {
    read.push_back(NextKey());
    most_queued = std::max(most_queued, TheMachine().Keys.size());
  }
  EXPECT_EQ(read, keys);
  EXPECT_LE(most_queued, 64u);
  EXPECT_FALSE(std::filesystem::exists(File("t.txt")));
  EXPECT_EQ(NextKey(), 'x');
  EXPECT_TRUE(std::filesystem::exists(File("t.txt")));
}

// The animation's shape: draw a step, then poll.
int AnimateUntilKey() {
  int steps = 0;
  do {
    PutPixel(static_cast<int16_t>(steps % 640), static_cast<int16_t>(steps / 640), 15);
    ++steps;
  } while (!KeyWaiting());
  return steps;
}

// The first key, then the graphics and the animation.
void AnimateAfterTheKey() {
  NextKey();
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  AnimateUntilKey();
}

TEST_F(HeadlessHostTest, StepsAreThePollsThatFindNoKey) {
  for (uint64_t n : {0, 1, 3, 400}) {
    Start("{steps " + std::to_string(n) + "}{snap " + File("g.png") + "}x");
    int16_t driver = 0;
    int16_t mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), 0);
    // The poll that meets {steps N} is the first of the N; the one after them finds the key.
    const int steps = AnimateUntilKey();
    EXPECT_EQ(steps, static_cast<int>(n) + 1);
    EXPECT_EQ(NextKey(), 'x');

    // The snapshot was taken at that last poll, after the last step's pixel.
    const RgbImage picture = ReadPng(File("g.png"));
    ASSERT_EQ(picture.Width, 640);
    ASSERT_EQ(picture.Height, 480);
    EXPECT_EQ(picture.Colour((steps - 1) % 640, (steps - 1) / 640), 15) << n;
    EXPECT_EQ(picture.Colour(steps % 640, steps / 640), 0) << n;
    CloseGraph();
  }
}

TEST_F(HeadlessHostTest, SnapshotsShowTheScreenAsTheProgramAsks) {
  Start("{text " + File("a.txt") + "}°è\n{text " + File("b.txt") + "}{snap " + File("b.png") + "}{esc}");
  WriteText("? ");
  EXPECT_EQ(ReadLine(), "\xF8\x8A");
  WriteText("ok");
  EXPECT_EQ(NextKey(), 27);

  const std::string before = ReadFile(File("a.txt"));
  EXPECT_EQ(Line(before, 0), "? " + std::string(78, ' '));
  const std::string after = ReadFile(File("b.txt"));
  EXPECT_EQ(Line(after, 0), "? °è" + std::string(76, ' '));
  EXPECT_EQ(Line(after, 1), "ok" + std::string(78, ' '));
  EXPECT_EQ(Line(after, 26), std::string(80, '7'));
  const RgbImage picture = ReadPng(File("b.png"));
  EXPECT_EQ(picture.Width, 640);
  EXPECT_EQ(picture.Height, 400);
}

// Three coils at 0, 120 and 240 degrees, as the dialog leaves them.
void EnterThreeCoils() {
  StartUp();
  State.CoilCount = 3;
  State.ThreeCoils = true;
  for (int k = 1; k <= 3; ++k) {
    State.CoilOrientationDeg[k] = Real(120 * (k - 1));
    State.CoilFieldMax[k] = Real(10);
    State.CoilFrequency[k] = Real(50);
    State.CoilPhaseDeg[k] = Real(-120 * (k - 1));
  }
}

// Stands between the program and the headless host, and keeps what the program left in the machine at every
// key poll, before the headless host sees it.
class WatchingHost : public Host {
 public:
  explicit WatchingHost(Host& watched) : watched_(watched) {}
  void Poll(Machine& machine) override {
    Frames.emplace_back(machine.Frame.begin(), machine.Frame.end());
    Values.push_back(StepJustDrawn());
    LastCoil.push_back(State.CoilValue);
    watched_.Poll(machine);
  }
  void WaitForKey(Machine& machine, std::optional<Clock::time_point> deadline) override {
    watched_.WaitForKey(machine, deadline);
  }
  bool CanShowGraphics() const override { return true; }
  void HandBack() noexcept override { watched_.HandBack(); }

  std::vector<std::vector<uint8_t>> Frames;
  std::vector<StepValues> Values;
  std::vector<Real> LastCoil;  // the step's own value of its last coil

 private:
  Host& watched_;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream s(text);
  for (std::string part; std::getline(s, part, separator);) parts.push_back(part);
  return parts;
}

// The program's own animation, with a {gif} and a {csv} that start at different polls and end at the same.
TEST_F(HeadlessHostTest, RecordingsHoldTheStepsAfterThem) {
  Start("x{gif " + File("a.gif") + " 20}{steps 3}{csv " + File("a.csv") + " 17}{steps 17}y",
        HeadlessSettings{25, StepJustDrawn});
  WatchingHost watching(*host_);
  AttachHost(watching);
  EXPECT_EQ(NextKey(), 'x');
  EnterThreeCoils();
  Simulate();
  EXPECT_EQ(State.LastKey, 'y');
  ASSERT_EQ(watching.Frames.size(), 21u) << "the poll that meets the {gif}, 20 steps, the key";
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.csv", "a.gif"}));

  // The GIF's frames are the framebuffer after each of the 20 steps that follow the poll that met it.
  const GifMovie movie = ReadGif(File("a.gif"));
  ASSERT_EQ(movie.Frames.size(), 20u);
  for (size_t i = 0; i < movie.Frames.size(); ++i) {
    EXPECT_TRUE(movie.Frames[i].Screen == watching.Frames[i + 1]) << "frame " << i;
    EXPECT_EQ(movie.Frames[i].Delay, 4) << "25 steps a second";
    EXPECT_EQ(movie.Frames[i].CodeSize, 4) << "frame " << i;
    if (i == 0) continue;
    // The animation changes a few colours a step: the frame draws those pixels and leaves the rest.
    const std::vector<uint8_t>& before = watching.Frames[i];
    const std::vector<uint8_t>& after = watching.Frames[i + 1];
    int changed = 0;
    for (size_t k = 0; k < after.size(); ++k) changed += before[k] != after[k];
    EXPECT_EQ(movie.Frames[i].Drawn, changed) << "frame " << i;
  }
  EXPECT_EQ(movie.Frames[0].Width * movie.Frames[0].Height, 640 * 480);
  EXPECT_LT(movie.Frames[1].Width * movie.Frames[1].Height, 640 * 480 * 2 / 3) << "only what changed";

  // The table's rows are the steps after the poll that met the {csv}, as the program computed them.
  const std::vector<std::string> lines = Split(ReadFile(File("a.csv")), '\n');
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "step,t,h1,h2,h3,hr,arg,out-of-window");
  for (size_t row = 1; row < lines.size(); ++row) {
    const StepValues& step = watching.Values[row + 3];
    EXPECT_EQ(lines[row], Split(CsvRecorder::Rows(step, false), '\n')[0]);
    EXPECT_EQ(step.Step, static_cast<int>(row) + 3);
    EXPECT_EQ(std::strtod(Split(lines[row], ',')[4].c_str(), nullptr), watching.LastCoil[row + 3].ToDouble());
  }
}

TEST_F(HeadlessHostDeathTest, ARecordingCutShortLeavesNothingBehind) {
  Start("x{gif " + File("a.gif") + " 5}{csv " + File("a.csv") + " 5}{steps 5}y",
        HeadlessSettings{60, [] { return StepValues{}; }});
  // Three of the five steps, then the program fails with an overflow.
  auto program = [] {
    NextKey();
    int16_t driver = 0;
    int16_t mode = 0;
    InitGraph(driver, mode, "");
    for (int step = 0; step < 3; ++step) KeyWaiting();
    RuntimeError(205, 0x0001, 0x0020);
  };
  EXPECT_EXIT(program(), testing::ExitedWithCode(205), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{}) << "no GIF, no table, and nothing beside them";
}

// A signal that would end the process removes the new files of the recordings under way first, then ends
// it as it would have; Ctrl-C (SIGINT) is the program's Ctrl-Break, however many come.
TEST_F(HeadlessHostDeathTest, ASignalRemovesTheNewFilesOfTheRecordings) {
  struct SignalCase {
    int Signal;
    int Times;
    bool Animating;  // else in the dialog
    std::function<bool(int)> Ends;
  };
  const SignalCase cases[] = {
      {SIGTERM, 1, true, testing::KilledBySignal(SIGTERM)},
      {SIGHUP, 1, true, testing::KilledBySignal(SIGHUP)},
      {SIGQUIT, 1, true, testing::KilledBySignal(SIGQUIT)},
      {SIGUSR1, 1, true, testing::KilledBySignal(SIGUSR1)},
      {SIGALRM, 1, true, testing::KilledBySignal(SIGALRM)},
      {SIGPIPE, 1, true, testing::KilledBySignal(SIGPIPE)},
      {SIGXFSZ, 1, true, testing::KilledBySignal(SIGXFSZ)},
      {SIGINT, 1, true, testing::ExitedWithCode(255)},
      {SIGINT, 1, false, testing::ExitedWithCode(255)},
      {SIGINT, 2, true, testing::ExitedWithCode(255)},
  };
  for (const SignalCase& c : cases) {
    Start("x{gif " + File("a.gif") + " 50}{csv " + File("a.csv") + " 50}{steps 50}y\nz",
          HeadlessSettings{60, [] { return StepValues{}; }});
    auto program = [&c] {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (c.Animating) {
        NextKey();
        int16_t driver = 0;
        int16_t mode = 0;
        InitGraph(driver, mode, "");
        for (int step = 0; step < 3; ++step) KeyWaiting();
      }
      for (int i = 0; i < c.Times; ++i) raise(c.Signal);
      // As the program goes on: the animation until a key, then a key.
      while (c.Animating && !KeyWaiting()) {
      }
      ReadLine();
      std::exit(0);
    };
    EXPECT_EXIT(program(), c.Ends, "") << strsignal(c.Signal) << " x" << c.Times;
    EXPECT_EQ(Entries(), std::vector<std::string>{}) << strsignal(c.Signal) << " x" << c.Times;
    for (const std::string& name : Entries()) std::filesystem::remove(File(name));
  }
}

struct EndCase {
  std::string Script;
  std::function<void()> Program;
  int ExitCode;
  std::string Message;  // a regular expression
};

TEST_F(HeadlessHostDeathTest, ScriptFaultsEndTheProcessWithTheirCode) {
  const std::string missing = File("missing/x.png");
  // A write through it fails; a snapshot that cleaned up after such a failure removed the link.
  const std::string link = File("link.txt");
  std::filesystem::create_symlink(std::filesystem::exists("/dev/full") ? "/dev/full" : "nowhere", link);
  const EndCase cases[] = {
      {"x",
       [] {
         NextKey();
         NextKey();
       },
       kExitScriptUsedUp,
       "^vortimagnetic: key script used up while the program waits for a key \\(script test\\)\n$"},
      {"", [] { KeyWaiting(); }, kExitScriptUsedUp,
       "used up while the program waits for a key .*at a key poll"},
      {"{text " + File("t.txt") + "}", [] { ReadLine(); }, kExitScriptUsedUp, "used up"},
      {"{steps 3}x",
       [] {
         KeyWaiting();
         NextKey();
       },
       kExitKeyDuringSteps,
       "key script test, line 1, column 1: the program waits for a key while 2 of the \\{steps 3\\} are "
       "still "
       "to come"},
      {"y\n{steps 2}",
       [] {
         for (int i = 0; i < 3; ++i) NextKey();
       },
       kExitKeyDuringSteps,
       "key script test, line 2, column 1: the program waits for a key at the \\{steps 2\\}"},
      {"{snap " + missing + "}", [] { NextKey(); }, kExitSnapshotFailed,
       "key script test, line 1, column 1: cannot write " + Quoted(missing) + ": No such file or directory"},
      {"{snap /nonexistent/\x1b[2J.png}", [] { NextKey(); }, kExitSnapshotFailed,
       "line 1, column 1: cannot write \"/nonexistent/\\\\x1B\\[2J.png\": No such file or directory\n$"},
      {"x\n{text " + link + "}",
       [] {
         ReadLine();
         ReadLine();
       },
       kExitSnapshotFailed,
       "^vortimagnetic: key script test, line 2, column 1: cannot write " + Quoted(link) +
           ": it is a symbolic link, which a snapshot does not follow\n$"},
      // A recording needs the animation: here the program waits for a key.
      {"x{gif " + File("g.gif") + " 2}{steps 2}",
       [] {
         NextKey();
         NextKey();
       },
       kExitKeyDuringSteps,
       "key script test, line 1, column 2: \\{gif \".*g.gif\" 2\\} records the animation, but none runs "
       "here"},
      {"x{gif " + missing + " 1}{steps 1}", AnimateAfterTheKey, kExitSnapshotFailed,
       "line 1, column 2: cannot write " + Quoted(missing) + ": No such file or directory"},
      {"x{csv " + File("c.csv") + " 1}{steps 1}", AnimateAfterTheKey, kExitSnapshotFailed,
       "\\{csv \".*c.csv\" 1\\}: this host is given no values to write"},
      {"ab{ctrl-break}", [] { ReadLine(); }, 255, ""},
      // Pressed while the keys before it still wait: none of them is read.
      {std::string(1000, 'a') + "{ctrl-break}", [] { NextKey(); }, 255, ""},
      {"{steps 2}{ctrl-break}x",
       [] {
         std::fprintf(stderr, "steps %d\n", AnimateUntilKey());
         NextKey();
       },
       255, "^steps 3\n$"},
  };
  for (const EndCase& c : cases) {
    Start(c.Script);
    EXPECT_EXIT(c.Program(), testing::ExitedWithCode(c.ExitCode), c.Message) << c.Script;
  }
  // Carried out before the end.
  EXPECT_TRUE(std::filesystem::exists(File("t.txt")));
  EXPECT_FALSE(std::filesystem::exists(File("g.gif")));
  EXPECT_FALSE(std::filesystem::exists(File("c.csv")));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

}  // namespace
}  // namespace vorti
