#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics_kernel.h"
#include "platform/text_console.h"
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
  void Start(const std::string& script) {
    ParsedKeyScript parsed = ParseKeyScript(script);
    ASSERT_FALSE(parsed.Error) << parsed.Error->Message;
    host_ = std::make_unique<HeadlessHost>(std::move(parsed.Script), "test");
    AttachHost(*host_);
  }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
  std::unique_ptr<HeadlessHost> host_;
};

using HeadlessHostDeathTest = HeadlessHostTest;

TEST(OpenHeadlessHostTest, RefusesABadOrMissingScriptBeforeTheStart) {
  struct Case {
    std::string Script;
    std::string Name;
    std::string Error;  // empty: opens
  };
  const Case cases[] = {
      {"2\n{esc}", "--keys", ""},
      {"", "--keys", ""},
      {"2\n{foo}", "demo.keys", "key script demo.keys, line 2, column 1: unknown name {foo}"},
      {"", "", "give it with --keys=SCRIPT or --keys-file=FILE"},
  };
  for (const Case& c : cases) {
    HostOptions options;
    options.KeyScript = c.Script;
    options.KeyScriptName = c.Name;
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
       "key script test, line 1, column 1: cannot write " + missing + ": No such file or directory"},
      {"x\n{text " + link + "}",
       [] {
         ReadLine();
         ReadLine();
       },
       kExitSnapshotFailed,
       "^vortimagnetic: key script test, line 2, column 1: cannot write " + link +
           ": it is a symbolic link, which a snapshot does not follow\n$"},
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
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

}  // namespace
}  // namespace vorti
