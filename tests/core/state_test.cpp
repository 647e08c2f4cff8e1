/*
 * Checks that StartUp resets the global State. The single test first dirties the fields with
 * values that differ from the expected ones, calls StartUp once, then reads them back. A field
 * that StartUp skipped would therefore keep its dirty value and fail. Two fields come back
 * non-zero: StepsPerPeriod and slot 0 of CoilOrientationDeg.
 */
#include "core/state.h"

#include <gtest/gtest.h>

namespace vorti {
namespace {

void ExpectZeroRegion(const PlotRegion& r, const char* name) {
  // Three regions go through these same checks, so the trace tells which one failed.
  SCOPED_TRACE(name);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Right, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Bottom, 0);
  EXPECT_TRUE(r.XMin.IsZero());
  EXPECT_TRUE(r.XMax.IsZero());
  EXPECT_TRUE(r.YMin.IsZero());
  EXPECT_TRUE(r.YMax.IsZero());
}

// Tests and a restarted program rely on StartUp wiping whatever an earlier pass left behind.
TEST(StateTest, StartUpForgetsEverythingButItsTwoValues) {
  for (int i = 0; i < 4; ++i) {
    State.CoilFieldMax[i] = Real(10 + i);
    State.CoilFrequency[i] = Real(50 + i);
    State.CoilPhaseDeg[i] = Real(-90 + i);
    // Slot 0 gets 120 * 0 = 0 here, not its start value, so the later check on it passes only if
    // StartUp writes it.
    State.CoilOrientationDeg[i] = Real(120 * i);
  }
  State.CoilCount = 3;
  State.ThreeCoils = true;
  State.StepsPerPeriod = 7;
  State.LastKey = 27;
  State.FieldScale = Real(20);
  State.PeriodScale = Real(1) / Real(25);
  State.StepIndex = -32768;
  State.TimeNow = Real(3);
  State.CoilValue = State.CoilX = State.CoilY = Real(-4);
  State.SumX = State.SumY = Real(5);
  State.ResultantOutOfBox = true;
  State.ResultantMagnitude = State.ResultantArgument = State.ResultantArgumentDeg = Real(6);
  for (PlotRegion* r : {&State.VectorRegion, &State.TimeRegion, &State.CurrentRegion}) {
    *r = PlotRegion{1, 639, 2, 479, Real(-1), Real(1), Real(-2), Real(2)};
  }
  State.GraphDriver = 9;
  State.GraphMode = 2;
  State.BackgroundSize = 1234;
  // The array lives on the stack, so StartUp may only drop the pointer to it, never free it.
  uint8_t picture[4] = {};
  State.BackgroundImage = picture;

  StartUp();

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(State.CoilFieldMax[i].IsZero());
    EXPECT_TRUE(State.CoilFrequency[i].IsZero());
    EXPECT_TRUE(State.CoilPhaseDeg[i].IsZero());
    if (i > 0) {
      EXPECT_TRUE(State.CoilOrientationDeg[i].IsZero());
    }
  }
  // 10001.1 has no finite binary form, so the expected value is rounded to a Real first; a plain
  // double literal would keep more bits and compare unequal.
  EXPECT_EQ(State.CoilOrientationDeg[0].ToDouble(), Real::Nearest(10001.1L).ToDouble());
  EXPECT_EQ(State.StepsPerPeriod, 100);
  EXPECT_EQ(State.CoilCount, 0);
  EXPECT_FALSE(State.ThreeCoils);
  EXPECT_EQ(State.LastKey, 0);
  EXPECT_TRUE(State.FieldScale.IsZero());
  EXPECT_TRUE(State.PeriodScale.IsZero());
  EXPECT_EQ(State.StepIndex, 0);
  for (Real r : {State.TimeNow, State.CoilValue, State.CoilX, State.CoilY, State.SumX, State.SumY,
                 State.ResultantMagnitude, State.ResultantArgument, State.ResultantArgumentDeg}) {
    EXPECT_TRUE(r.IsZero());
  }
  EXPECT_FALSE(State.ResultantOutOfBox);
  ExpectZeroRegion(State.VectorRegion, "VectorRegion");
  ExpectZeroRegion(State.TimeRegion, "TimeRegion");
  ExpectZeroRegion(State.CurrentRegion, "CurrentRegion");
  EXPECT_EQ(State.GraphDriver, 0);
  EXPECT_EQ(State.GraphMode, 0);
  EXPECT_EQ(State.BackgroundSize, 0);
  EXPECT_EQ(State.BackgroundImage, nullptr);
}

}  // namespace
}  // namespace vorti
