// The animation's pace on a clock that the test moves: the period from the rate, the steps' schedule, a late
// step made up, no burst after a stall, no pace at 0, and the rate changed on the way.
#include "hosts/common/step_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

namespace vorti {
namespace {

using namespace std::chrono_literals;

struct FakeClock {
  using rep = int64_t;
  using period = std::nano;
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<FakeClock>;
  static constexpr bool is_steady = true;
  static time_point now() { return Now; }
  static inline time_point Now{};
};

using Pacing = BasicStepPacing<FakeClock>;
using Duration = FakeClock::duration;
using TimePoint = FakeClock::time_point;
constexpr TimePoint kStart(
    1h);  // far from the clock's zero, so that "a period before now" is an ordinary time

void PrintTo(const TimePoint& t, std::ostream* out) {
  *out << std::chrono::duration<double, std::milli>(t - kStart).count() << " ms";
}

class StepPacingTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeClock::Now = kStart; }

  // A host's animation: each step takes its cost to compute and draw, then the host polls and waits until the
  // next step may begin. Returns when each step began.
  static std::vector<TimePoint> StepsBegin(Pacing& pacing, const std::vector<Duration>& costs) {
    std::vector<TimePoint> begins;
    for (const Duration cost : costs) {
      begins.push_back(FakeClock::Now);
      FakeClock::Now += cost;
      FakeClock::Now = std::max(FakeClock::Now, pacing.NextStepAt());
    }
    return begins;
  }
};

TEST_F(StepPacingTest, ThePeriodComesFromTheRate) {
  struct Case {
    int StepsPerSecond;
    Duration Period;
  };
  const Case cases[] = {{60, 16'666'666ns}, {1, 1s}, {7, 142'857'142ns}, {1000, 1ms}, {0, 0ns}, {-5, 0ns}};
  for (const Case& c : cases) {
    const Pacing pacing(c.StepsPerSecond);
    EXPECT_EQ(pacing.Period().count(), c.Period.count()) << c.StepsPerSecond;
    EXPECT_EQ(pacing.Paced(), c.Period != 0ns) << c.StepsPerSecond;
  }
}

TEST_F(StepPacingTest, StepsBeginOnePeriodApart) {
  Pacing pacing(60);
  const TimePoint start = FakeClock::Now;
  const std::vector<TimePoint> begins = StepsBegin(pacing, std::vector<Duration>(61, 2ms));
  // The first poll lets the second step go at once: the first step had no wait before it to keep.
  EXPECT_EQ(begins[1], start + 2ms);
  for (size_t i = 2; i < begins.size(); ++i) EXPECT_EQ(begins[i], begins[i - 1] + pacing.Period()) << i;
  EXPECT_EQ(begins.back(), begins[1] + 59 * pacing.Period());
}

TEST_F(StepPacingTest, ALateStepIsMadeUpByTheNext) {
  Pacing pacing(100);  // 10 ms
  std::vector<Duration> costs(8, 1ms);
  costs[3] = 16ms;  // six milliseconds late
  const std::vector<TimePoint> begins = StepsBegin(pacing, costs);
  const TimePoint first = begins[1];
  EXPECT_EQ(begins[3], first + 20ms);
  EXPECT_EQ(begins[4], first + 36ms);  // at once, late
  // The schedule goes on as if nothing had happened.
  for (size_t i = 5; i < begins.size(); ++i) EXPECT_EQ(begins[i], first + (i - 1) * 10ms) << i;
}

TEST_F(StepPacingTest, AnUnevenMachineKeepsTheRate) {
  // Every other step takes one and a half periods, the others a third of one: less than a period on average.
  Pacing pacing(60);
  std::vector<Duration> costs;
  for (int i = 0; i < 600; ++i) costs.push_back(i % 2 == 0 ? pacing.Period() * 3 / 2 : pacing.Period() / 3);
  const std::vector<TimePoint> begins = StepsBegin(pacing, costs);
  const auto per_second = std::count_if(
      begins.begin(), begins.end(), [&](TimePoint t) { return t >= begins[1] + 5s && t < begins[1] + 6s; });
  EXPECT_GE(per_second, 59);
  EXPECT_LE(per_second, 61);
}

TEST_F(StepPacingTest, NoBurstAfterAStall) {
  Pacing pacing(100);  // 10 ms
  std::vector<Duration> costs(10, 1ms);
  costs[4] = 1s;  // a hundred steps' time
  const std::vector<TimePoint> begins = StepsBegin(pacing, costs);
  const TimePoint after_stall = begins[4] + 1s;
  EXPECT_EQ(begins[5], after_stall);  // at once
  // From there a period apart again, not one missed step after another.
  for (size_t i = 6; i < begins.size(); ++i) EXPECT_EQ(begins[i], after_stall + (i - 5) * 10ms) << i;
}

TEST_F(StepPacingTest, NoPaceAtRateZero) {
  Pacing pacing(0);
  const std::vector<TimePoint> begins = StepsBegin(pacing, std::vector<Duration>(5, 3ms));
  for (size_t i = 1; i < begins.size(); ++i) EXPECT_EQ(begins[i], begins[i - 1] + 3ms) << i;
  EXPECT_EQ(pacing.NextStepAt(), FakeClock::Now);
}

TEST_F(StepPacingTest, ANewRateMovesTheStepWaitedFor) {
  const TimePoint start = FakeClock::Now;
  Pacing pacing(1);
  pacing.NextStepAt();
  FakeClock::Now += 10ms;
  EXPECT_EQ(pacing.NextStepAt(), start + 1s);
  EXPECT_EQ(pacing.StepAt(), start + 1s);
  // Faster while the step is waited for: it may begin at once, not at the end of the second.
  FakeClock::Now += 190ms;
  pacing.SetStepsPerSecond(20);
  EXPECT_EQ(pacing.StepsPerSecond(), 20);
  EXPECT_EQ(pacing.StepAt(), start + 50ms);
  EXPECT_EQ(pacing.NextStepAt(), FakeClock::Now);  // later than a period: counted from now
  const TimePoint next = pacing.NextStepAt();
  EXPECT_EQ(next, FakeClock::Now + 50ms);
  // Slower: one new period after the step before.
  pacing.SetStepsPerSecond(2);
  EXPECT_EQ(pacing.StepAt(), next - 50ms + 500ms);
  // Unpaced: at once; paced again after a while, counted from now.
  pacing.SetStepsPerSecond(0);
  EXPECT_FALSE(pacing.Paced());
  EXPECT_EQ(pacing.StepsPerSecond(), 0);
  EXPECT_LE(pacing.StepAt(), FakeClock::Now);
  EXPECT_EQ(pacing.NextStepAt(), FakeClock::Now);
  FakeClock::Now += 5s;
  pacing.SetStepsPerSecond(10);
  EXPECT_LE(pacing.StepAt(), FakeClock::Now);
  EXPECT_EQ(pacing.NextStepAt(), FakeClock::Now);
  EXPECT_EQ(pacing.NextStepAt(), FakeClock::Now + 100ms);
}

TEST(ChangeStepRateTest, AlongTheListThenAsFastAsItCan) {
  struct Case {
    int From, Notches, To;
  };
  const Case cases[] = {
      {60, 1, 120},    {60, -1, 30}, {60, 2, 240},  {60, 3, 0},  {60, 10, 0},  {0, 1, 0},   {0, -1, 240},
      {0, -3, 60},     {240, 1, 0},  {2, -1, 1},    {1, -1, 1},  {1, -100, 1}, {25, 1, 30}, {25, -1, 20},
      {1000, -1, 240}, {1000, 1, 0}, {-3, -1, 240}, {30, 0, 30}, {1, 9, 240},  {1, 10, 0},  {240, -9, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChangeStepRate(c.From, c.Notches), c.To) << c.From << " by " << c.Notches;
}

}  // namespace
}  // namespace vorti
