#include "field/field_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "core/state.h"

namespace vorti {
namespace {

struct Coil {
  int field_max;  // A/m
  int frequency;  // Hz
  int phase_deg;
  int orientation_deg;
};

class FieldModelTest : public testing::Test {
 protected:
  void SetUp() override { StartUp(); }

  static void SetCoil(int k, Coil c) {
    State.CoilFieldMax[k] = Real(c.field_max);
    State.CoilFrequency[k] = Real(c.frequency);
    State.CoilPhaseDeg[k] = Real(c.phase_deg);
    State.CoilOrientationDeg[k] = Real(c.orientation_deg);
  }

  static void SetCoils(bool three_coils, Coil c1, Coil c2, Coil c3) {
    SetCoil(1, c1);
    SetCoil(2, c2);
    SetCoil(3, c3);
    State.ThreeCoils = three_coils;
    ComputeScales();
  }

  static void NextStep() { State.StepIndex = static_cast<int16_t>(State.StepIndex + 1); }
};

// The difference of two angles in degrees, brought into (-180, 180].
double AngleBetween(double a, double b) {
  return std::remainder(a - b, 360.0);
}

TEST_F(FieldModelTest, ScalesAreTheLargestFieldAndTheLongestPeriodOfTheCoilsInUse) {
  const struct {
    bool three_coils;
    Coil c1, c2, c3;
    int field_scale;
    long double period_scale;
  } cases[] = {
      // Coil 3 is left over from an earlier pass with three coils: ignored unless ThreeCoils.
      {false, {10, 50, 0, 0}, {20, 25, 0, 0}, {30, 10, 0, 0}, 20, 0.04L},
      {true, {10, 50, 0, 0}, {20, 25, 0, 0}, {30, 10, 0, 0}, 30, 0.1L},
      // The two scales are chosen independently of each other.
      {false, {30, 10, 0, 0}, {10, 50, 0, 0}, {90, 1, 0, 0}, 30, 0.1L},
      {false, {10, 10, 0, 0}, {20, 50, 0, 0}, {90, 1, 0, 0}, 20, 0.1L},
      {true, {10, 50, 0, 0}, {40, 25, 0, 0}, {30, 10, 0, 0}, 40, 0.1L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "coil 1: " << c.c1.field_max << " A/m " << c.c1.frequency
                                    << " Hz, three coils: " << c.three_coils);
    SetCoils(c.three_coils, c.c1, c.c2, c.c3);
    EXPECT_EQ(State.FieldScale.ToDouble(), c.field_scale);
    EXPECT_EQ(State.PeriodScale.ToDouble(), Real::Nearest(c.period_scale).ToDouble());
  }
}

TEST_F(FieldModelTest, StepsAreHundredthsOfTheLongestPeriod) {
  SetCoils(false, {10, 50, 0, 0}, {20, 25, 0, 0}, {30, 10, 0, 0});
  EXPECT_TRUE(TimeOfStep(0).IsZero());
  EXPECT_NEAR(TimeOfStep(1).ToDouble(), 0.0004, 1e-15);
  EXPECT_NEAR(TimeOfStep(400).ToDouble(), 0.16, 1e-12);
  EXPECT_NEAR(TimeOfStep(-1).ToDouble(), -0.0004, 1e-15);
}

// The order of operations is part of each formula: these operands give a different Real in any other order.
TEST_F(FieldModelTest, FormulasRoundInTheirWrittenOrder) {
  EXPECT_EQ(DegToRad(Real(3)).ToDouble(), ((Real(3) * Pi()) / Real(180)).ToDouble());
  EXPECT_NE(DegToRad(Real(3)).ToDouble(), (Real(3) * (Pi() / Real(180))).ToDouble());

  State.PeriodScale = Real(1) / Real(25);
  State.StepsPerPeriod = 100;
  EXPECT_EQ(TimeOfStep(5).ToDouble(), ((Real(5) * State.PeriodScale) / Real(100)).ToDouble());
  EXPECT_NE(TimeOfStep(5).ToDouble(), (Real(5) * (State.PeriodScale / Real(100))).ToDouble());

  SetCoil(1, {10, 50, 0, 0});
  State.PeriodScale = Real(1) / Real(50);
  Real t = TimeOfStep(1);
  EXPECT_EQ(CoilFieldAt(1, t).ToDouble(), (Sin((TwoPi() * Real(50)) * t) * Real(10)).ToDouble());
  EXPECT_NE(CoilFieldAt(1, t).ToDouble(), (Sin(TwoPi() * (Real(50) * t)) * Real(10)).ToDouble());

  Real a = DegToRad(Real(5));
  EXPECT_EQ(ResultantArgumentDeg(a).ToDouble(), 5.0);
  EXPECT_NE((a * (Real(180) / Pi())).ToDouble(), 5.0);
}

TEST_F(FieldModelTest, StepZeroWithZeroArgumentsIsExactlyZero) {
  // A stale coil 3 at 90 degrees would make coil 3's field 30 A/m at t = 0.
  SetCoils(false, {10, 50, 0, 0}, {20, 25, 0, 90}, {30, 10, 90, 45});
  State.StepIndex = 0;
  ComputeStep();
  EXPECT_TRUE(State.TimeNow.IsZero());
  for (int k = 1; k <= 2; ++k) {
    EXPECT_TRUE(CoilFieldAt(k, Real()).IsZero()) << "coil " << k;
  }
  for (Real r : {State.CoilValue, State.CoilX, State.CoilY, State.SumX, State.SumY, State.ResultantMagnitude,
                 State.ResultantArgument, State.ResultantArgumentDeg}) {
    EXPECT_TRUE(r.IsZero()) << r.ToDouble();
  }
  EXPECT_FALSE(State.ResultantOutOfBox);
  EXPECT_EQ(State.StepIndex, 0) << "the animation advances the step, not the model";
}

TEST_F(FieldModelTest, LastCoilInUseLeavesItsValues) {
  SetCoils(true, {10, 50, 0, 0}, {20, 50, 0, 0}, {30, 50, 90, 90});
  ComputeStep();
  EXPECT_EQ(State.CoilValue.ToDouble(), 30.0);
  EXPECT_TRUE(State.CoilX.IsZero());
  EXPECT_EQ(State.CoilY.ToDouble(), 30.0);
  EXPECT_EQ(State.SumY.ToDouble(), 30.0);
}

// A pass after another, with other coils or with one entry changed: each step's numbers are those of the
// formulas written out, not what an earlier pass left behind.
TEST_F(FieldModelTest, EachPassComputesWithItsOwnEntries) {
  const struct {
    const char* change;
    bool three_coils;
    Coil c1, c2, c3;
  } passes[] = {
      {"first pass", true, {10, 50, 0, 0}, {10, 50, -120, 120}, {10, 50, -240, 240}},
      {"two other coils", false, {10, 50, 0, 0}, {10, 50, 90, 90}, {}},
      {"a phase", false, {10, 50, 30, 0}, {10, 50, 90, 90}, {}},
      {"a frequency", false, {10, 60, 30, 0}, {10, 50, 90, 90}, {}},
      {"an orientation", false, {10, 60, 30, 45}, {10, 50, 90, 90}, {}},
      {"a field maximum", false, {25, 60, 30, 45}, {10, 50, 90, 90}, {}},
      {"the first pass again", true, {10, 50, 0, 0}, {10, 50, -120, 120}, {10, 50, -240, 240}},
  };
  for (const auto& pass : passes) {
    SCOPED_TRACE(pass.change);
    SetCoils(pass.three_coils, pass.c1, pass.c2, pass.c3);
    for (int16_t n = 0; n < 30; ++n) {
      State.StepIndex = n;
      ComputeStep();
      const Real t = State.TimeNow;
      Real sum_x, sum_y;
      for (int k = 1; k <= (pass.three_coils ? 3 : 2); ++k) {
        const Real v = Sin((TwoPi() * State.CoilFrequency[k]) * t + DegToRad(State.CoilPhaseDeg[k])) *
                       State.CoilFieldMax[k];
        ASSERT_EQ(CoilFieldAt(k, t).ToDouble(), v.ToDouble()) << "coil " << k << ", step " << n;
        const Real theta = DegToRad(State.CoilOrientationDeg[k]);
        const CoilXY xy = CoilComponents(k, v);
        ASSERT_EQ(xy.X.ToDouble(), (Cos(theta) * v).ToDouble()) << "coil " << k << ", step " << n;
        ASSERT_EQ(xy.Y.ToDouble(), (Sin(theta) * v).ToDouble()) << "coil " << k << ", step " << n;
        sum_x = sum_x + xy.X;
        sum_y = sum_y + xy.Y;
      }
      ASSERT_EQ(State.SumX.ToDouble(), sum_x.ToDouble()) << "step " << n;
      ASSERT_EQ(State.SumY.ToDouble(), sum_y.ToDouble()) << "step " << n;
    }
    const Real edge = Real(2) * State.FieldScale;
    EXPECT_FALSE(ResultantOutOfBox(edge, Real()));
    EXPECT_TRUE(ResultantOutOfBox(edge + Real::FromExactDouble(std::ldexp(1.0, edge.Exponent())), Real()));
  }
}

struct RotatingCase {
  const char* name;
  bool three_coils;
  int orientation[3];
  int phase[3];
  double magnitude;  // times H
  double start_deg;  // the resultant's direction at t = 0
  double turn_deg;   // per step, counter-clockwise positive
};

void PrintTo(const RotatingCase& c, std::ostream* os) {
  *os << c.name;
}

class RotatingFieldTest : public FieldModelTest, public testing::WithParamInterface<RotatingCase> {};

TEST_P(RotatingFieldTest, MagnitudeStaysAndTheFieldTurns) {
  const RotatingCase& c = GetParam();
  constexpr int kH = 10;
  Coil coils[3];
  for (int i = 0; i < 3; ++i) coils[i] = {kH, 50, c.phase[i], c.orientation[i]};
  SetCoils(c.three_coils, coils[0], coils[1], coils[2]);
  const double magnitude = c.magnitude * kH;
  for (int n = 0; n < 1000; ++n, NextStep()) {
    ComputeStep();
    ASSERT_NEAR(State.ResultantMagnitude.ToDouble(), magnitude, 1e-10 * magnitude) << "step " << n;
    ASSERT_NEAR(AngleBetween(State.ResultantArgumentDeg.ToDouble(), c.start_deg + c.turn_deg * n), 0.0, 1e-6)
        << "step " << n;
    ASSERT_FALSE(State.ResultantOutOfBox) << "step " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RotatingFieldTest,
    testing::Values(
        // Coil 2 lags a quarter period behind: (sin, -cos), counter-clockwise from straight down.
        RotatingCase{"TwoCoilsLagging", false, {0, 90, 0}, {0, -90, 0}, 1.0, -90, 3.6},
        RotatingCase{"TwoCoilsLeading", false, {0, 90, 0}, {0, 90, 0}, 1.0, 90, -3.6},
        RotatingCase{"ThreePhase", true, {0, 120, 240}, {0, -120, -240}, 1.5, -90, 3.6}),
    [](const testing::TestParamInfo<RotatingCase>& p) { return std::string(p.param.name); });

TEST_F(FieldModelTest, OpposedCoilsAddUpAlongTheAxisAndLeaveTheWindow) {
  constexpr int kH = 10;
  SetCoils(true, {kH, 50, 0, 0}, {kH, 50, 180, 180}, {kH, 50, 0, 0});
  int outside = 0;
  for (int n = 0; n < 100; ++n, NextStep()) {
    ComputeStep();
    const double sum_x = 3 * kH * std::sin(2 * std::numbers::pi * n / 100);
    EXPECT_TRUE(State.SumY.IsZero()) << "step " << n;
    EXPECT_NEAR(State.SumX.ToDouble(), sum_x, 1e-9) << "step " << n;
    EXPECT_EQ(State.ResultantOutOfBox, std::fabs(sum_x) > 2 * kH) << "step " << n;
    outside += State.ResultantOutOfBox;
  }
  EXPECT_GT(outside, 0);
  EXPECT_LT(outside, 100);
}

TEST_F(FieldModelTest, WindowEdgeCountsAsInside) {
  State.FieldScale = Real(10);
  const Real edge(20);
  const Real beyond = edge + Real::FromExactDouble(std::ldexp(1.0, edge.Exponent()));
  const struct {
    Real x, y;
    bool out;
  } cases[] = {
      {edge, Real(), false},  {-edge, edge, false},    {edge, -edge, false},
      {beyond, Real(), true}, {Real(), -beyond, true}, {-beyond, edge, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResultantOutOfBox(c.x, c.y), c.out) << c.x.ToDouble() << ", " << c.y.ToDouble();
  }
}

// A coil at 90 or -90 degrees has no horizontal component at all, so the resultant points exactly up or down.
TEST_F(FieldModelTest, VerticalResultantReads90Or270) {
  const struct {
    int orientation;
    double sum_y, degrees;
  } cases[] = {{90, 10, 90}, {-90, -10, 270}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    SetCoils(false, {10, 50, 0, 0}, {10, 50, 90, c.orientation}, {});
    State.StepIndex = 0;
    ComputeStep();
    EXPECT_TRUE(State.SumX.IsZero()) << State.SumX.ToDouble();
    EXPECT_EQ(State.SumY.ToDouble(), c.sum_y);
    EXPECT_EQ(State.ResultantArgumentDeg.ToDouble(), c.degrees);
  }
}

TEST_F(FieldModelTest, ArgumentRunsFromAboveMinus90To270) {
  const struct {
    long double sum_x, sum_y;
    double degrees;
  } cases[] = {
      {0, 0, 0},    {0, 1, 90},    {0, -1, 270}, {1, 0, 0},          {1, 1, 45},      {-1, 1, 135},
      {-1, 0, 180}, {-1, -1, 225}, {1, -1, -45}, {-1, -1e-12L, 180}, {1e-12L, 1, 90},
  };
  for (const auto& c : cases) {
    const Real x = Real::Nearest(c.sum_x), y = Real::Nearest(c.sum_y);
    SCOPED_TRACE(testing::Message() << c.sum_x << ", " << c.sum_y);
    EXPECT_NEAR(ResultantArgumentDeg(ResultantArgument(x, y)).ToDouble(), c.degrees, 1e-9);
  }
  // The three cases with SumX = 0 give the constants themselves.
  EXPECT_TRUE(ResultantArgument(Real(), Real()).IsZero());
  EXPECT_EQ(ResultantArgument(Real(), Real(1)), HalfPi());
  EXPECT_EQ(ResultantArgument(Real(), Real(-1)), ThreeHalvesPi());
}

TEST_F(FieldModelTest, AnyNonZeroSumXLeavesStraightDown) {
  // Pointing almost straight down with a positive SumX is in the fourth quadrant: just above -90, never 270.
  // For 1e-12 the arctangent of -1e12 lies within half a last place of -pi/2, so the degrees are -90 itself.
  const struct {
    long double sum_x;
    bool above;  // strictly above -90
  } cases[] = {{1e-12L, false}, {1e-10L, true}, {1e-30L, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sum_x);
    const double degrees =
        ResultantArgumentDeg(ResultantArgument(Real::Nearest(c.sum_x), Real(-1))).ToDouble();
    EXPECT_GE(degrees, -90.0);
    EXPECT_LT(degrees, -90.0 + 1e-7);
    if (c.above) {
      EXPECT_GT(degrees, -90.0);
    }
  }
}

// Worked out once, the coil's terms give the Reals of CoilFieldAt and CoilComponents at every step.
TEST_F(FieldModelTest, TermsOfACoilGiveTheSameReals) {
  const long double coils[][4] = {
      // field, frequency, phase, orientation
      {10, 50, 0, 0},       {3.3L, 47.5L, -73, 100},       {1e-30L, 1e-3L, 1e12L, 233.5L},
      {7, 1e6L, 1e17L, 30}, {12.25L, 0.1L, 720.5L, 1e15L},
  };
  for (const auto& c : coils) {
    State.CoilFieldMax[1] = Real::Nearest(c[0]);
    State.CoilFrequency[1] = Real::Nearest(c[1]);
    State.CoilPhaseDeg[1] = Real::Nearest(c[2]);
    State.CoilOrientationDeg[1] = Real::Nearest(c[3]);
    const CoilTerms terms = TermsOfCoil(1);
    for (int n : {0, 1, 37, 400, 32767, -32768}) {
      const Real t = Real(n) / (Real(100) * State.CoilFrequency[1]);
      const Real v = CoilFieldAt(1, t);
      EXPECT_EQ(CoilFieldAt(terms, t), v) << static_cast<double>(c[2]) << " at " << n;
      EXPECT_EQ(CoilComponents(terms, v).X, CoilComponents(1, v).X);
      EXPECT_EQ(CoilComponents(terms, v).Y, CoilComponents(1, v).Y);
    }
  }
}

TEST_F(FieldModelTest, StepIndexWrapsToNegativeTimes) {
  SetCoils(false, {10, 50, 0, 0}, {10, 50, -90, 90}, {});
  State.StepIndex = 32767;
  ComputeStep();
  EXPECT_NEAR(State.TimeNow.ToDouble(), 327.67 / 50, 1e-9);
  NextStep();
  EXPECT_EQ(State.StepIndex, -32768);
  ComputeStep();
  EXPECT_NEAR(State.TimeNow.ToDouble(), -327.68 / 50, 1e-9);
  // Still a field turning at the same magnitude, only at a time before the start.
  EXPECT_NEAR(State.ResultantMagnitude.ToDouble(), 10.0, 1e-7);
}

using FieldModelDeathTest = FieldModelTest;

TEST_F(FieldModelDeathTest, EntriesAtTheLimitsOfTheRealRangeEndWithOverflow) {
  SetCoils(false, {10, 50, 0, 0}, {10, 50, 0, 90}, {});
  EXPECT_EXIT(
      {
        State.CoilFrequency[1] = Real::Smallest();  // 1 / f = 2^128
        ComputeScales();
      },
      testing::ExitedWithCode(205), "");
  EXPECT_EXIT(
      {
        State.FieldScale = Real::Largest();  // the window's half-width 2 * FieldScale
        ResultantOutOfBox(Real(), Real());
      },
      testing::ExitedWithCode(205), "");
  EXPECT_EXIT(
      {
        State.CoilFrequency[1] = Real::Largest();  // 2 pi f
        CoilFieldAt(1, Real(1));
      },
      testing::ExitedWithCode(205), "");
}

// What overflowed under a CatchRealFaults went on with a stand-in: the program, computing from the same
// entries after it, still ends at its own overflow.
TEST_F(FieldModelDeathTest, WhatACaughtFaultGaveIsNotKept) {
  SetCoils(false, {10, 50, 0, 0}, {10, 50, 0, 90}, {});
  State.CoilFrequency[1] = Real::Largest();       // 2 pi f
  State.CoilOrientationDeg[2] = Real::Largest();  // its radians
  State.FieldScale = Real::Largest();             // the window's half-width 2 * FieldScale
  {
    CatchRealFaults caught;
    CoilFieldAt(1, Real(1));
    CoilComponents(2, Real(1));
    ResultantOutOfBox(Real(), Real());
    ASSERT_EQ(caught.Code(), 205);
  }
  EXPECT_EXIT(CoilFieldAt(1, Real(1)), testing::ExitedWithCode(205), "");
  EXPECT_EXIT(CoilComponents(2, Real(1)), testing::ExitedWithCode(205), "");
  EXPECT_EXIT(ResultantOutOfBox(Real(), Real()), testing::ExitedWithCode(205), "");
}

// 2 pi f t beyond the Reals from step 28 on (f = 1e37 Hz, t = n / 10 s): the steps before it are computed,
// even with what the pass keeps from its first step, and the pass ends at that step.
TEST_F(FieldModelDeathTest, AnOverflowInAStepComesAtThatStep) {
  SetCoils(false, {10, 50, 0, 0}, {10, 50, 0, 90}, {});
  State.CoilFrequency[1] = Real::Nearest(1e37L);
  State.CoilFrequency[2] = Real::Nearest(0.1L);
  ComputeScales();
  for (int16_t n = 0; n < 28; ++n) {
    State.StepIndex = n;
    ComputeStep();
  }
  State.StepIndex = 28;
  EXPECT_EXIT(ComputeStep(), testing::ExitedWithCode(205), "");
}

}  // namespace
}  // namespace vorti
