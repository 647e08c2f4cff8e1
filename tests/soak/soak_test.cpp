// Long runs of the whole program on a test host: an animation past the wrap of the step counter, a thousand
// passes in one process, and keys typed ahead by the thousand.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "core/state.h"
#include "platform/fonts.h"
#include "platform/machine.h"
#include "tests/soak/allocation_count.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

// The worked example: two coils at 0 and 90 degrees, 10 A/m, 50 Hz, initial arguments 0 and 90.
constexpr std::string_view kTwoCoils = "2\r0\r10\r50\r0\r90\r10\r50\r90\r";
constexpr std::string_view kThreeCoils = "3\r0\r1\r1\r0\r120\r1\r1\r-120\r240\r1\r1\r-240\r";

// Rows of the time graph (0 to 211) and of everything below it.
constexpr int kTimeGraphRows = 212;
constexpr int kVerticalAxis = 34;  // the time graph's column of t = 0
using Frame = std::array<uint8_t, Machine::kWidth * Machine::kHeight>;

// Whether the readout row with its bottom at `bottom` shows `text` from its second character on (the first
// covers the diagram's edge): size-2 glyphs in white, on red under the nine characters of the number.
::testing::AssertionResult ShowsReadout(int bottom, std::string_view text) {
  const Machine& m = TheMachine();
  for (int i = 1; i < static_cast<int>(text.size()); ++i) {
    const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(text[i]));
    const uint8_t paper = i >= 5 && i < 14 ? 4 : 0;
    for (int py = 0; py < 16; ++py)
      for (int px = 0; px < 16; ++px) {
        const int x = 320 + 16 * i + px, y = bottom - 15 + py;
        const uint8_t want = glyph[py / 2] & (0x80 >> (px / 2)) ? 15 : paper;
        if (m.Pixel(x, y) != want)
          return ::testing::AssertionFailure()
                 << "\"" << text << "\": character " << i << " differs at (" << x << ", " << y << ")";
      }
  }
  return ::testing::AssertionSuccess();
}

// The pixels in which two frames differ, within rows [from_row, to_row).
std::vector<int> Differences(const Frame& a, const Frame& b, int from_row, int to_row) {
  std::vector<int> at;
  for (int i = from_row * Machine::kWidth; i < to_row * Machine::kWidth; ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

// 70,000 steps in one animation: StepIndex runs past 32767 to -32768 and back to 0. The time readout turns
// negative; the time graph gets no points from step 401 on, except in the 22 steps before StepIndex 0 (left
// of its vertical axis), and from StepIndex 0 on the points fall again on the pixels of the first 401 steps.
TEST(SoakTest, AnimationPastTheWrapOfTheStepCounter) {
  TestHost host;
  constexpr int kSteps = 70000;
  host.Type(kTwoCoils).TypeAfterPolls(kSteps - 1, kEsc);
  Frame after_400{}, before_zero{}, last_negative{}, wrapped_400{}, step_0{}, step_1000{};
  int checked = 0;
  host.OnPoll([&](int poll) {
    const Frame& frame = TheMachine().Frame;
    // Poll p follows the step counted p from the start, whose StepIndex is p reduced to 16 bits.
    EXPECT_EQ(State.StepIndex, static_cast<int16_t>(poll + 1));
    switch (poll) {
      case 0:
        step_0 = frame;
        break;
      case 400:
        after_400 = frame;
        break;
      case 1000:
        step_1000 = frame;
        break;
      case 32767:
        EXPECT_TRUE(ShowsReadout(469, "  t = 6.55E+00 [s]"));
        EXPECT_TRUE(ShowsReadout(439, " hr = 1.00E+01 [A/m]"));
        ++checked;
        break;
      case 32768:  // StepIndex -32768
        EXPECT_TRUE(ShowsReadout(469, "  t =-6.55E+00 [s]"));
        EXPECT_TRUE(ShowsReadout(439, " hr = 1.00E+01 [A/m]"));
        EXPECT_TRUE(Differences(frame, after_400, 0, kTimeGraphRows).empty());
        ++checked;
        break;
      case 65513:  // StepIndex -23, the last one whose points are off the screen
        before_zero = frame;
        EXPECT_TRUE(Differences(frame, after_400, 0, kTimeGraphRows).empty());
        ++checked;
        break;
      case 65535: {  // StepIndex -1
        last_negative = frame;
        EXPECT_TRUE(ShowsReadout(469, "  t =-2.00E-04 [s]"));
        const std::vector<int> added = Differences(frame, before_zero, 0, kTimeGraphRows);
        EXPECT_GE(added.size(), 22u);  // at least one point of each of the 22 steps
        for (int i : added) EXPECT_LT(i % Machine::kWidth, kVerticalAxis) << "pixel " << i;
        ++checked;
        break;
      }
      case 65536:  // StepIndex 0 again: the same picture as the first step's, the time graph aside
        EXPECT_TRUE(ShowsReadout(469, "  t = 0.00E+00 [s]"));
        EXPECT_TRUE(Differences(frame, step_0, kTimeGraphRows, Machine::kHeight).empty());
        ++checked;
        break;
      case 65536 + 400: {
        wrapped_400 = frame;
        for (int i : Differences(frame, after_400, 0, kTimeGraphRows))
          EXPECT_EQ(frame[i], last_negative[i])
              << "pixel " << i << " is neither a first-cycle point nor a new one";
        ++checked;
        break;
      }
      case 65536 + 1000:
        EXPECT_TRUE(Differences(frame, step_1000, kTimeGraphRows, Machine::kHeight).empty());
        ++checked;
        break;
      case kSteps - 1:
        EXPECT_TRUE(Differences(frame, wrapped_400, 0, kTimeGraphRows).empty());
        ++checked;
        break;
    }
  });
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(host.Polls(), kSteps);
  EXPECT_EQ(checked, 8);
}

// A thousand passes of dialog and animation in one process: the background image is allocated and released in
// every pass, a step allocates nothing, and what is allocated at the start of a pass stays the same.
TEST(SoakTest, ThousandPassesKeepMemoryFlat) {
  constexpr int kPasses = 1000, kStepsPerPass = 3;
  constexpr int kImageBytes = 42508;  // the 321 x 264 vector diagram, 4 + 161 x 264
  TestHost host;
  WatchAllocationsOf(kImageBytes);
  const AllocationCount at_start = CountedAllocations();
  host.Type(kTwoCoils);
  AllocationCount last{};
  int64_t live_at_second_pass = 0;
  int passes = 0;
  host.OnPoll([&](int poll) {
    const AllocationCount now = CountedAllocations();
    const int pass = poll / kStepsPerPass, step = poll % kStepsPerPass;
    if (step == 0) {
      ++passes;
      EXPECT_EQ(now.LiveOfWatchedSize, 1) << "pass " << pass;
      EXPECT_EQ(now.OfWatchedSize - at_start.OfWatchedSize, static_cast<uint64_t>(pass + 1))
          << "pass " << pass;
      if (pass == 1) live_at_second_pass = now.LiveBytes;
      if (pass > 1 && now.LiveBytes != live_at_second_pass) {
        ADD_FAILURE() << "pass " << pass << ": " << now.LiveBytes - live_at_second_pass << " bytes more live";
        live_at_second_pass = now.LiveBytes;  // one report per change
      }
    } else if (now.Allocations != last.Allocations) {
      ADD_FAILURE() << "pass " << pass << ", step " << step << ": " << now.Allocations - last.Allocations
                    << " allocations";
    }
    // The key that ends this pass, and the next pass's answers, arrive at its last step's poll.
    if (step == kStepsPerPass - 2) {
      if (pass + 1 < kPasses)
        host.TypeAfterPolls(0, std::string("x") + std::string(pass % 2 ? kTwoCoils : kThreeCoils));
      else
        host.TypeAfterPolls(0, kEsc);
    }
    last = CountedAllocations();
  });
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(passes, kPasses);
  EXPECT_EQ(CountedAllocations().LiveOfWatchedSize, 0);
  EXPECT_EQ(CountedAllocations().OfWatchedSize - at_start.OfWatchedSize, static_cast<uint64_t>(kPasses));
}

// The dialog answers of pass i (from 1): the worked example with field maximum i.
std::string DialogOfPass(int i) {
  const std::string field = std::to_string(i);
  return "2\r0\r" + field + "\r50\r0\r90\r" + field + "\r50\r90\r";
}

enum class Typing { AllAtOnce, OneKeyPerPoll };

void PrintTo(Typing typing, std::ostream* out) {
  *out << (typing == Typing::AllAtOnce ? "AllAtOnce" : "OneKeyPerPoll");
}

class TypedAheadTest : public ::testing::TestWithParam<Typing> {};

// 10,000 keys typed during the first animation: the first stops it, every other one waits for the next text
// phase, and none is lost. They hold the answers of many passes, each followed by a key that ends its
// animation, and ESC at the very end.
TEST_P(TypedAheadTest, TenThousandKeysDuringTheAnimation) {
  constexpr size_t kKeys = 10000;
  std::string keys = "x";
  int passes = 0;
  for (int i = 1;; ++i) {
    const std::string next = DialogOfPass(i) + "y";
    if (keys.size() + next.size() + DialogOfPass(i + 1).size() + 1 > kKeys) break;
    keys += next;
    passes = i;
  }
  // The last pass's first answer takes leading blanks up to the exact count, then ESC ends the program.
  const std::string last = DialogOfPass(passes + 1);
  keys += std::string(kKeys - keys.size() - last.size() - 1, ' ') + last + std::string(kEsc);
  ASSERT_EQ(keys.size(), kKeys);
  ++passes;

  TestHost host;
  host.Type(kTwoCoils);
  constexpr int kFirstPoll = 5;  // the first animation has run six steps when the keys begin
  if (GetParam() == Typing::AllAtOnce) {
    host.TypeAfterPolls(kFirstPoll, keys);
  } else {
    for (size_t i = 0; i < keys.size(); ++i)
      host.TypeAfterPolls(kFirstPoll + static_cast<int>(i), keys.substr(i, 1));
  }
  std::vector<Real> field_per_pass;
  host.OnPoll([&](int) {
    if (State.StepIndex == 1) field_per_pass.push_back(State.CoilFieldMax[1]);
  });
  ASSERT_EQ(RunProgram(), 0);

  ASSERT_EQ(field_per_pass.size(), static_cast<size_t>(passes) + 1);
  EXPECT_EQ(field_per_pass[0], Real(10));
  for (int i = 1; i <= passes; ++i) EXPECT_EQ(field_per_pass[i], Real(i)) << "pass " << i + 1;
  EXPECT_TRUE(TheMachine().Keys.empty());
  if (GetParam() == Typing::AllAtOnce) {
    EXPECT_EQ(host.Polls(), kFirstPoll + 1 + passes);  // one step for each later pass
  }
}

INSTANTIATE_TEST_SUITE_P(Soak, TypedAheadTest, ::testing::Values(Typing::AllAtOnce, Typing::OneKeyPerPoll),
                         [](const ::testing::TestParamInfo<Typing>& typing) {
                           return ::testing::PrintToString(typing.param);
                         });

}  // namespace
}  // namespace vorti
