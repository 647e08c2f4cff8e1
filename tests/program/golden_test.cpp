// Golden screens: the whole program run on the test host from a table of key scripts, the text screen or the
// framebuffer hashed at one moment of each run and compared with tests/program/golden_screens.txt. A pixel or
// a cell changed anywhere fails the case named after its script.
//
// A frame that differs is written as a PNG into the test's working directory (build/default/tests/program),
// its path in the failure, to be looked at.
//
// After an intended change of what the program shows, write the table anew and review the diff:
//   VORTI_GOLDEN_UPDATE=1 build/default/tests/program/golden_test
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "platform/machine.h"
#include "tests/support/test_host.h"
#if VORTI_GOLDEN_PNG
#include "hosts/headless/snapshot.h"
#include "tests/support/png_reader.h"
#endif

namespace vorti {
namespace {

constexpr std::string_view kTwoCoils = "2\r0\r10\r50\r0\r90\r10\r50\r90\r";
constexpr std::string_view kThreePhase = "3\r0\r10\r50\r0\r120\r10\r50\r-120\r240\r10\r50\r-240\r";
// The three fields add up along the horizontal axis: the resultant leaves the window and the warning
// flickers.
constexpr std::string_view kThreeInLine = "3\r0\r10\r50\r0\r180\r10\r50\r180\r0\r10\r50\r0\r";
constexpr std::string_view kTwoFrequencies = "2\r0\r10\r50\r0\r90\r5\r100\r0\r";
// Answers refused and asked again: a comma, a unit, a zero field, the previous coil's orientation.
constexpr std::string_view kRefusals = "4\r2\r0\r10,5\r10\r50Hz\r50\r0\r0\r90\r0\r10\r50\r90\r";

enum class When { Wait, Poll };
enum class Screen { Text, Frame };

// Keys that arrive after `polls` key polls of the animation, or at the first wait for a key before then.
struct Arrival {
  int Polls;
  std::string_view Keys;
};

struct GoldenCase {
  const char* Name;
  std::vector<Arrival> Keys;  // the last one ends the program with ESC
  When LookAt;
  int Index;  // of the wait or the poll, from 0
  Screen What;
};

const GoldenCase kCases[] = {
    {"title", {{0, kTwoCoils}, {0, kEsc}}, When::Wait, 0, Screen::Text},
    {"dialog_two_coils", {{0, kTwoCoils}, {0, kEsc}}, When::Poll, 0, Screen::Text},
    {"scene_two_coils", {{0, kTwoCoils}, {0, kEsc}}, When::Poll, 0, Screen::Frame},
    {"step_two_coils_1", {{0, kTwoCoils}, {1, kEsc}}, When::Poll, 1, Screen::Frame},
    {"step_two_coils_57", {{0, kTwoCoils}, {57, kEsc}}, When::Poll, 57, Screen::Frame},
    {"step_two_coils_400", {{0, kTwoCoils}, {400, kEsc}}, When::Poll, 400, Screen::Frame},
    {"dialog_three_phase", {{0, kThreePhase}, {0, kEsc}}, When::Poll, 0, Screen::Text},
    {"scene_three_phase", {{0, kThreePhase}, {0, kEsc}}, When::Poll, 0, Screen::Frame},
    {"step_three_phase_100", {{0, kThreePhase}, {100, kEsc}}, When::Poll, 100, Screen::Frame},
    {"out_of_window_0", {{0, kThreeInLine}, {0, kEsc}}, When::Poll, 0, Screen::Frame},
    {"out_of_window_1", {{0, kThreeInLine}, {1, kEsc}}, When::Poll, 1, Screen::Frame},
    {"two_frequencies_37", {{0, kTwoFrequencies}, {37, kEsc}}, When::Poll, 37, Screen::Frame},
    {"refusals_dialog", {{0, kRefusals}, {0, kEsc}}, When::Poll, 0, Screen::Text},
    // A key stops the first pass at poll 10; the second title screen waits for its answers.
    {"second_title", {{0, kTwoCoils}, {10, "x"}, {11, kThreePhase}, {11, kEsc}}, When::Wait, 1, Screen::Text},
    {"second_dialog",
     {{0, kTwoCoils}, {10, "x"}, {11, kThreePhase}, {11, kEsc}},
     When::Poll,
     11,
     Screen::Text},
    {"second_scene",
     {{0, kTwoCoils}, {10, "x"}, {11, kThreePhase}, {15, kEsc}},
     When::Poll,
     15,
     Screen::Frame},
};

// FNV-1a, 64 bits.
uint64_t Hash(uint64_t hash, uint8_t byte) {
  return (hash ^ byte) * 0x100000001b3ULL;
}

uint64_t HashOf(const Machine& machine, Screen what) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  if (what == Screen::Frame) {
    for (uint8_t pixel : machine.Frame) hash = Hash(hash, pixel);
  } else {
    for (const TextCell& cell : machine.Text) hash = Hash(Hash(hash, cell.Character), cell.Attribute);
  }
  return hash;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

const char kTablePath[] = VORTI_SOURCE_DIR "/tests/program/golden_screens.txt";

bool Updating() {
  const char* value = std::getenv("VORTI_GOLDEN_UPDATE");
  return value && *value && std::string_view(value) != "0";
}

// name -> hash, as the table file has them.
std::map<std::string, std::string> ReadTable() {
  std::map<std::string, std::string> table;
  std::ifstream in(kTablePath);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, hash;
    if (fields >> name >> hash) table[name] = hash;
  }
  return table;
}

std::map<std::string, std::string>& NewTable() {
  static std::map<std::string, std::string> table;
  return table;
}

// Writes the table once every case has run, in update mode.
class TableWriter : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!Updating()) return;
    std::ofstream out(kTablePath);
    out << "# Hashes (FNV-1a, 64 bits) of the screens of tests/program/golden_test.cpp, one case a line.\n"
           "# Written by: VORTI_GOLDEN_UPDATE=1 build/default/tests/program/golden_test\n";
    for (const auto& [name, hash] : NewTable()) out << name << ' ' << hash << '\n';
    std::printf("golden screens: %zu hashes written to %s\n", NewTable().size(), kTablePath);
  }
};
const auto* const kWriter = ::testing::AddGlobalTestEnvironment(new TableWriter);

using Frame = std::array<uint8_t, Machine::kWidth * Machine::kHeight>;

// Where the frame that a case got is written when it differs: the working directory.
std::filesystem::path FrameGotPath(std::string_view name) {
  return std::filesystem::current_path() / ("golden_got_" + std::string(name) + ".png");
}

// Writes the frame that a case got; what the failure says of it.
std::string WriteFrameGot(std::string_view name, const Frame& frame) {
#if VORTI_GOLDEN_PNG
  const std::string path = FrameGotPath(name).string();
  auto machine = std::make_unique<Machine>();
  machine->Mode = DisplayMode::Graphics;
  machine->Frame = frame;
  std::string error;
  if (!SavePngSnapshot(*machine, path, error)) return "; its PNG could not be written: " + error;
  return "; the frame it got is in " + path;
#else
  (void)name;
  (void)frame;
  return "; no PNG of it: the build has no libpng";
#endif
}

// A case is shown by its name in a failure message, not as bytes.
void PrintTo(const GoldenCase& golden, std::ostream* out) {
  *out << golden.Name;
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, ScreenIsUnchanged) {
  const GoldenCase& golden = GetParam();
  std::optional<uint64_t> seen;
  std::string text_screen;
  auto frame = std::make_unique<Frame>();
  {
    TestHost host;
    for (const Arrival& arrival : golden.Keys) host.TypeAfterPolls(arrival.Polls, arrival.Keys);
    auto look = [&](int index) {
      if (index != golden.Index || seen) return;
      seen = HashOf(TheMachine(), golden.What);
      if (golden.What == Screen::Text) text_screen = ScreenUtf8();
      if (golden.What == Screen::Frame) *frame = TheMachine().Frame;
    };
    if (golden.LookAt == When::Wait) {
      host.OnWait(look);
    } else {
      host.OnPoll(look);
    }
    ASSERT_EQ(RunProgram(), 0);
  }
  ASSERT_TRUE(seen) << "the run never came to " << (golden.LookAt == When::Wait ? "wait " : "poll ")
                    << golden.Index;
  if (Updating()) {
    NewTable()[golden.Name] = Hex(*seen);
    return;
  }
  const auto table = ReadTable();
  const auto expected = table.find(golden.Name);
  ASSERT_NE(expected, table.end()) << golden.Name << " is not in " << kTablePath
                                   << " (write it with VORTI_GOLDEN_UPDATE=1)";
  if (Hex(*seen) == expected->second) {
    // A picture of an earlier failure would be taken for this run's.
    std::error_code ignored;
    std::filesystem::remove(FrameGotPath(golden.Name), ignored);
    return;
  }
  ADD_FAILURE() << "the screen of " << golden.Name << " has changed: " << Hex(*seen) << ", not "
                << expected->second
                << (golden.What == Screen::Frame ? WriteFrameGot(golden.Name, *frame)
                                                 : "; it shows:\n" + text_screen);
}

TEST(GoldenFailureTest, TheFrameGotIsWrittenAsAPng) {
#if VORTI_GOLDEN_PNG
  auto frame = std::make_unique<Frame>();
  for (int y = 0; y < Machine::kHeight; ++y)
    for (int x = 0; x < Machine::kWidth; ++x)
      (*frame)[y * Machine::kWidth + x] = static_cast<uint8_t>((x / 7 + y) % 16);
  const std::string path = FrameGotPath("planted").string();
  std::filesystem::remove(path);
  const std::string said = WriteFrameGot("planted", *frame);
  EXPECT_EQ(said, "; the frame it got is in " + path);
  const RgbImage png = ReadPng(path);
  ASSERT_EQ(png.Width, Machine::kWidth);
  ASSERT_EQ(png.Height, Machine::kHeight);
  int unlike = 0;
  for (int y = 0; y < Machine::kHeight; ++y)
    for (int x = 0; x < Machine::kWidth; ++x) unlike += png.Colour(x, y) != (*frame)[y * Machine::kWidth + x];
  EXPECT_EQ(unlike, 0);
  std::filesystem::remove(path);
#else
  GTEST_SKIP() << "the build has no libpng";
#endif
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) { return param.param.Name; });

}  // namespace
}  // namespace vorti
