#include "analysis/field_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/real.h"
#include "core/state.h"
#include "field/field_model.h"

namespace vorti::analysis {
namespace {

constexpr double kClose = 1e-12;  // relative, for closed forms in double
constexpr double kPi = std::numbers::pi;

double Cos(double degrees) {
  return std::cos(degrees * kPi / 180);
}
double Sin(double degrees) {
  return std::sin(degrees * kPi / 180);
}
Vector2 UnitOf(double degrees) {
  return {Cos(degrees), Sin(degrees)};
}
double Length(Vector2 v) {
  return std::hypot(v.X, v.Y);
}
// The direction of a line, 0 up to 180 degrees.
double AxisOf(Vector2 v) {
  const double degrees = std::atan2(v.Y, v.X) * 180 / kPi;
  return degrees < 0 ? degrees + 180 : degrees;
}

// Coils in phase make a field along the sum of their axes, each times its maximum.
const Vector2 kThreeInPhaseAxes = {4 + 6 * Cos(100) + 3 * Cos(250), 6 * Sin(100) + 3 * Sin(250)};

struct ClosedForm {
  std::string name;
  std::vector<Coil> coils;
  double h_plus, h_minus;
  FieldKind kind;
  Rotation sense;
  std::optional<double> major_axis_deg = std::nullopt;
};

// {orientation, field, frequency, phase}
const std::vector<ClosedForm> kClosedForms = {
    {"three-phase: 1.5 H counter-clockwise",
     {{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 10, 50, -240}},
     15,
     0,
     FieldKind::Circular,
     Rotation::CounterClockwise},
    {"three-phase, two phases swapped: 1.5 H clockwise",
     {{0, 10, 50, 0}, {120, 10, 50, -240}, {240, 10, 50, -120}},
     0,
     15,
     FieldKind::Circular,
     Rotation::Clockwise},
    {"two-phase, phases 0 and -90: H counter-clockwise",
     {{0, 10, 50, 0}, {90, 10, 50, -90}},
     10,
     0,
     FieldKind::Circular,
     Rotation::CounterClockwise},
    {"two-phase, phases 0 and 90: H clockwise",
     {{0, 10, 50, 0}, {90, 10, 50, 90}},
     0,
     10,
     FieldKind::Circular,
     Rotation::Clockwise},
    // In phase, the field is the sum of the axes times one sine: H+ = H- = half its length.
    {"in phase at 0 and 90",
     {{0, 10, 50, 0}, {90, 10, 50, 0}},
     5 * std::sqrt(2.0),
     5 * std::sqrt(2.0),
     FieldKind::Pulsating,
     Rotation::None,
     45},
    {"three in phase at 37 degrees",
     {{0, 4, 60, 37}, {100, 6, 60, 37}, {250, 3, 60, 37}},
     Length(kThreeInPhaseAxes) / 2,
     Length(kThreeInPhaseAxes) / 2,
     FieldKind::Pulsating,
     Rotation::None,
     AxisOf(kThreeInPhaseAxes)},
    // x = 10 sin wt, y = 5 cos wt: semi-axes 10 along x and 5 along y.
    {"two-phase, fields 10 and 5",
     {{0, 10, 50, 0}, {90, 5, 50, 90}},
     2.5,
     7.5,
     FieldKind::Elliptical,
     Rotation::Clockwise,
     0},
    {"the same ellipse turned by 30 degrees",
     {{30, 10, 50, 0}, {120, 5, 50, 90}},
     2.5,
     7.5,
     FieldKind::Elliptical,
     Rotation::Clockwise,
     30},
    {"two-phase, fields 10 and 5, phases 0 and -90",
     {{0, 10, 50, 0}, {90, 5, 50, -90}},
     7.5,
     2.5,
     FieldKind::Elliptical,
     Rotation::CounterClockwise,
     0},
    // Equal fields 45 degrees apart in time: symmetric about the diagonal.
    {"two-phase, phases 0 and -45",
     {{0, 10, 50, 0}, {90, 10, 50, -45}},
     10 * Cos(22.5),
     10 * Cos(67.5),
     FieldKind::Elliptical,
     Rotation::CounterClockwise,
     45},
    {"three in phase 120 degrees apart cancel",
     {{0, 10, 50, 0}, {120, 10, 50, 0}, {240, 10, 50, 0}},
     0,
     0,
     FieldKind::None,
     Rotation::None},
    {"opposite coils in phase cancel",
     {{0, 7, 50, 30}, {180, 7, 50, 30}},
     0,
     0,
     FieldKind::None,
     Rotation::None},
    // The 0.1 % bounds: H- / H+ = 0.01 / 10.01 is circular, 0.015 / 10.015 is not.
    {"just circular",
     {{0, 10, 50, 0}, {90, 10.02, 50, -90}},
     10.01,
     0.01,
     FieldKind::Circular,
     Rotation::CounterClockwise},
    {"just elliptical",
     {{0, 10, 50, 0}, {90, 10.03, 50, -90}},
     10.015,
     0.015,
     FieldKind::Elliptical,
     Rotation::CounterClockwise,
     90},
    // Exactly on the bounds, in double as well: H- = 1 is 0.1 % of H+ = 1000, no longer circular; H+ - H- = 1
    // is 0.1 % of H+, still pulsating.
    {"circular bound: H- exactly 0.1 % of H+",
     {{0, 1001, 50, 0}, {90, 999, 50, -90}},
     1000,
     1,
     FieldKind::Elliptical,
     Rotation::CounterClockwise,
     0},
    {"pulsating bound: H+ - H- exactly 0.1 % of H+",
     {{0, 1999, 50, 0}, {90, 1, 50, -90}},
     1000,
     999,
     FieldKind::Pulsating,
     Rotation::None,
     0},
    // H+ / H- = cos(44.975) / cos(45.025) differs from 1 by 0.087 %; with 0.1 degree, 0.17 %.
    {"just pulsating",
     {{0, 10, 50, 0}, {90, 10, 50, -0.05}},
     10 * Cos(44.975),
     10 * Cos(45.025),
     FieldKind::Pulsating,
     Rotation::None,
     45},
    {"just not pulsating",
     {{0, 10, 50, 0}, {90, 10, 50, -0.1}},
     10 * Cos(44.95),
     10 * Cos(45.05),
     FieldKind::Elliptical,
     Rotation::CounterClockwise,
     45},
};

TEST(FieldAnalysisTest, ClosedForms) {
  for (const ClosedForm& c : kClosedForms) {
    SCOPED_TRACE(c.name);
    const FieldAnalysis a = AnalyseField(c.coils);
    ASSERT_TRUE(a.PositiveField && a.NegativeField);
    double total = 0;
    for (const Coil& coil : c.coils) total += coil.FieldMax;
    EXPECT_NEAR(*a.PositiveField, c.h_plus, kClose * total);
    EXPECT_NEAR(*a.NegativeField, c.h_minus, kClose * total);
    EXPECT_EQ(a.Kind, c.kind);
    EXPECT_EQ(a.Sense, c.sense);
    EXPECT_NEAR(*a.Largest, c.h_plus + c.h_minus, kClose * total);
    EXPECT_NEAR(*a.Smallest, std::abs(c.h_plus - c.h_minus), kClose * total);
    EXPECT_EQ(a.MajorAxisDeg.has_value(), c.major_axis_deg.has_value());
    if (a.MajorAxisDeg && c.major_axis_deg) {
      EXPECT_NEAR(*a.MajorAxisDeg, *c.major_axis_deg, 1e-9);
    }
    EXPECT_EQ(a.Frequency, c.coils[0].Frequency);
    EXPECT_NEAR(*a.RepeatPeriod, 1 / c.coils[0].Frequency, 1e-15);
    if (c.kind == FieldKind::None) {
      EXPECT_FALSE(a.AxialRatio);
    } else {
      EXPECT_NEAR(*a.AxialRatio, std::abs(c.h_plus - c.h_minus) / (c.h_plus + c.h_minus), 1e-9);
    }
    const bool turns = c.sense != Rotation::None;
    EXPECT_EQ(a.RevolutionsPerSecond, turns ? std::optional(c.coils[0].Frequency) : std::nullopt);
    EXPECT_EQ(a.RevolutionsPerMinute, turns ? std::optional(60 * c.coils[0].Frequency) : std::nullopt);
  }
}

// The program's own resultant, step by step in Real arithmetic, next to the analysis at the same instants.
class ProgramModelTest : public testing::Test {
 protected:
  void SetUp() override { StartUp(); }

  static void LoadTable(const std::vector<Coil>& coils) {
    for (size_t i = 0; i < coils.size(); ++i) {
      const size_t k = i + 1;
      State.CoilOrientationDeg[k] = Real::Nearest(coils[i].OrientationDeg);
      State.CoilFieldMax[k] = Real::Nearest(coils[i].FieldMax);
      State.CoilFrequency[k] = Real::Nearest(coils[i].Frequency);
      State.CoilPhaseDeg[k] = Real::Nearest(coils[i].PhaseDeg);
    }
    State.ThreeCoils = coils.size() == 3;
    ComputeScales();
  }
};

TEST_F(ProgramModelTest, OneFrequencyResultantIsTheTwoRotatingFieldsAtEveryStep) {
  std::vector<std::vector<Coil>> tables;
  for (const ClosedForm& c : kClosedForms) tables.push_back(c.coils);
  // Nothing round: every coil adds to both rotating fields.
  tables.push_back({{17, 3.3, 47.5, 10}, {100, 7, 47.5, -73}, {233.5, 12.25, 47.5, 200}});
  tables.push_back({{-45, 0.001, 1e-3, 720.5}, {300, 0.002, 1e-3, 1e3}});

  for (const std::vector<Coil>& coils : tables) {
    SCOPED_TRACE(coils.size() == 2 ? "two coils" : "three coils");
    LoadTable(coils);
    const FieldAnalysis a = AnalyseField(coils);
    double total = 0;
    for (const Coil& c : coils) total += c.FieldMax;
    // The Real has 40 bits (about 1e-12 relative); the sines' arguments run up to 2 pi plus the phase, up to
    // 1000 degrees here, which leaves up to 1.4e-11 of the coils' summed fields.
    const double tolerance = 2e-11 * total;

    double sampled_max = 0, sampled_min = INFINITY;
    for (int16_t n = 0; n < 100; ++n) {
      State.StepIndex = n;
      ComputeStep();
      const Vector2 rotating = RotatingFieldsAt(a, State.TimeNow.ToDouble());
      EXPECT_NEAR(State.SumX.ToDouble(), rotating.X, tolerance) << "step " << n;
      EXPECT_NEAR(State.SumY.ToDouble(), rotating.Y, tolerance) << "step " << n;
      const double magnitude = State.ResultantMagnitude.ToDouble();
      EXPECT_NEAR(magnitude, std::hypot(rotating.X, rotating.Y), tolerance) << "step " << n;
      sampled_max = std::max(sampled_max, magnitude);
      sampled_min = std::min(sampled_min, magnitude);
    }
    // The samples lie between the extremes. Squared, the magnitude is Smallest^2 + (Largest^2 - Smallest^2)
    // sin^2 of the turn's angle from the minor axis; 100 samples a turn come within pi / 100 of each axis.
    EXPECT_LE(sampled_max, *a.Largest + tolerance);
    EXPECT_GE(sampled_min, *a.Smallest - tolerance);
    EXPECT_GE(sampled_max, *a.Largest * std::cos(kPi / 100) - tolerance);
    EXPECT_LE(sampled_min, *a.Smallest + *a.Largest * std::sin(kPi / 100) + tolerance);
  }
}

TEST_F(ProgramModelTest, MixedFrequenciesFollowTheModelAndRepeatAfterTheCommonPeriod) {
  const std::vector<Coil> coils = {{0, 10, 50, 0}, {90, 10, 100, 0}, {200, 4, 75, 33}};
  LoadTable(coils);
  const FieldAnalysis a = AnalyseField(coils);
  ASSERT_TRUE(a.RepeatPeriod);
  EXPECT_NEAR(*a.RepeatPeriod, 0.04, 1e-15);  // gcd 25 Hz
  for (int16_t n = 0; n < 100; ++n) {
    State.StepIndex = n;
    ComputeStep();
    const double t = State.TimeNow.ToDouble();
    const Vector2 v = ResultantAt(coils, t);
    EXPECT_NEAR(State.SumX.ToDouble(), v.X, 5e-10) << "step " << n;
    EXPECT_NEAR(State.SumY.ToDouble(), v.Y, 5e-10) << "step " << n;
    const Vector2 later = ResultantAt(coils, t + 3 * *a.RepeatPeriod);
    EXPECT_NEAR(later.X, v.X, 1e-11);
    EXPECT_NEAR(later.Y, v.Y, 1e-11);
  }
}

TEST(FieldAnalysisTest, CommonPeriodOfMixedFrequencies) {
  const struct {
    std::vector<double> frequencies;
    std::optional<double> period;  // s
  } cases[] = {
      {{50, 100}, 0.02},
      {{100, 50}, 0.02},
      {{50, 60}, 0.1},
      {{50, 60, 75}, 0.2},
      {{0.5, 0.75}, 4},
      {{50, 50.1}, 10},             // 500 turns of 50 Hz
      {{50, 50.01}, std::nullopt},  // 5000
      {{1, 1e6}, 1},
      {{1e-30, 1e30}, 1e30},
      {{1e-3, 2.5e-3, 7.5e-4}, 4000},
      // Taken as typed: no 3 : 1 from a decimal cut short.
      {{50, 16.6666666667}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<Coil> coils;
    for (size_t k = 0; k < c.frequencies.size(); ++k)
      coils.push_back({30.0 * static_cast<double>(k), 10, c.frequencies[k], 0});
    const FieldAnalysis a = AnalyseField(coils);
    SCOPED_TRACE(testing::PrintToString(c.frequencies));
    EXPECT_EQ(a.Kind, FieldKind::MixedFrequencies);
    EXPECT_FALSE(a.Frequency || a.PositiveField || a.Largest || a.MajorAxisDeg || a.RevolutionsPerSecond);
    EXPECT_EQ(a.Sense, Rotation::None);
    ASSERT_EQ(a.RepeatPeriod.has_value(), c.period.has_value());
    if (c.period) {
      EXPECT_NEAR(*a.RepeatPeriod, *c.period, 1e-12 * *c.period);
    }
  }
}

// Two coils' ellipse has the area pi H_1 H_2 |sin(orientation_2 - orientation_1) sin(phase_1 - phase_2)|, the
// product of its semi-axes times pi; the smallest magnitude is that product over the largest, however thin
// the ellipse.
TEST(FieldAnalysisTest, TheSmallestMagnitudeOfAThinEllipseIsExact) {
  const struct {
    std::vector<Coil> coils;
    double smallest;  // A/m, about
  } cases[] = {
      {{{32.77495, 7.918345e-20, 16.6667, 30.57585}, {342.2731, 4.948244e+20, 16.6667, 276.8911}}, 5.6e-20},
      {{{0, 1, 50, 0}, {90, 1e12, 50, 90}}, 1},
      {{{0, 10, 50, 0}, {90, 5, 50, 90}}, 5},
  };
  for (const auto& c : cases) {
    const FieldAnalysis a = AnalyseField(c.coils);
    const Coil &one = c.coils[0], &two = c.coils[1];
    const double area_law = one.FieldMax * two.FieldMax *
                            std::abs(Sin(two.OrientationDeg - one.OrientationDeg)) *
                            std::abs(Sin(one.PhaseDeg - two.PhaseDeg)) / *a.Largest;
    EXPECT_NEAR(*a.Smallest, area_law, 1e-9 * area_law);
    EXPECT_NEAR(*a.Smallest, c.smallest, 0.01 * c.smallest);
  }
}

// The direction of the resultant turns at f (C x S) / |resultant|^2: against a numeric derivative of its
// angle over a period, at each instant and at the extremes, f b / a on the major axis and f a / b on the
// minor one.
TEST(FieldAnalysisTest, TheResultantsAngularSpeedIsItsAnglesDerivative) {
  const struct {
    std::vector<Coil> coils;
    double slowest, fastest;  // revolutions per second, signed as the turning
  } cases[] = {
      {{{0, 10, 50, 0}, {90, 5, 50, 90}}, -25, -100},  // the elliptical preset: a = 10, b = 5, clockwise
      {{{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 5, 50, -240}}, 50.0 * 10 / 15, 50.0 * 15 / 10},
      {{{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 10, 50, -240}}, 50, 50},
      {{{17, 3.3, 2.5, 10}, {100, 7, 2.5, -73}, {233.5, 12.25, 2.5, 200}},
       0,
       0},  // extremes from the samples
  };
  for (const auto& c : cases) {
    const FieldAnalysis a = AnalyseField(c.coils);
    ASSERT_TRUE(a.TurnsPerSecondMin && a.TurnsPerSecondMax);
    const double f = *a.Frequency;
    constexpr int kSamples = 20000;
    const double dt = 1 / (f * kSamples);
    auto angle = [&](double t) {
      const Vector2 r = ResultantAt(c.coils, t);
      return std::atan2(r.Y, r.X);
    };
    double slowest = INFINITY, fastest = 0;
    for (int i = 0; i < kSamples; ++i) {
      const double t = i * dt;
      double d = angle(t + dt / 100) - angle(t - dt / 100);
      d = std::remainder(d, 2 * kPi);
      const double numeric = d / (2 * kPi) / (dt / 50);
      const double closed = *TurnsPerSecondAt(a, t);
      ASSERT_NEAR(closed, numeric, 1e-5 * std::abs(closed)) << "t = " << t;
      slowest = std::min(slowest, std::abs(numeric));
      fastest = std::max(fastest, std::abs(numeric));
    }
    EXPECT_NEAR(*a.TurnsPerSecondMin, slowest, 1e-4 * slowest);
    EXPECT_NEAR(*a.TurnsPerSecondMax, fastest, 1e-4 * fastest);
    if (c.fastest != 0) {
      EXPECT_NEAR(*a.TurnsPerSecondMin, std::abs(c.slowest), 1e-9);
      EXPECT_NEAR(*a.TurnsPerSecondMax, std::abs(c.fastest), 1e-9);
      EXPECT_EQ(a.Sense, c.slowest > 0 ? Rotation::CounterClockwise : Rotation::Clockwise);
    }
  }
  // Fields that do not turn have no angular speed.
  for (const std::vector<Coil>& coils : {std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 50, 0}},
                                         std::vector<Coil>{{0, 10, 50, 0}, {180, 10, 50, 0}},
                                         std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 60, 0}}}) {
    const FieldAnalysis a = AnalyseField(coils);
    EXPECT_FALSE(a.TurnsPerSecondMin || a.TurnsPerSecondMax || TurnsPerSecondAt(a, 0.001));
  }
}

std::complex<double> Phasor(double magnitude, double degrees) {
  return std::polar(magnitude, degrees * kPi / 180);
}

TEST(FieldAnalysisTest, SymmetricalComponentsOfThreePhaseSets) {
  const double third = 10 / std::sqrt(3.0);
  const struct {
    std::string name;
    std::complex<double> currents[3];
    double zero, positive, negative;
  } cases[] = {
      {"balanced, each phase 120 degrees behind",
       {Phasor(10, 0), Phasor(10, -120), Phasor(10, -240)},
       0,
       10,
       0},
      {"balanced, phases swapped", {Phasor(10, 0), Phasor(10, -240), Phasor(10, -120)}, 0, 0, 10},
      {"phase 3 at half", {Phasor(10, 0), Phasor(10, -120), Phasor(5, -240)}, 5.0 / 3, 25.0 / 3, 5.0 / 3},
      {"phase 3 open: one current through the other two",
       {Phasor(10, 0), Phasor(10, 180), 0},
       0,
       third,
       third},
      {"in phase", {Phasor(10, 30), Phasor(10, 30), Phasor(10, 30)}, 10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SymmetricalComponents s = SymmetricalComponentsOf(c.currents[0], c.currents[1], c.currents[2]);
    EXPECT_NEAR(std::abs(s.Zero), c.zero, 1e-12);
    EXPECT_NEAR(std::abs(s.Positive), c.positive, 1e-12);
    EXPECT_NEAR(std::abs(s.Negative), c.negative, 1e-12);
    // Together they give the currents back: I_1 = I0 + I+ + I-.
    EXPECT_NEAR(std::abs(s.Zero + s.Positive + s.Negative - c.currents[0]), 0, 1e-12);
  }
}

// The coils' currents are the phasors H_k at phase_k in the order typed. With the axes 120 degrees apart
// counter-clockwise, the positive sequence makes the forward field, 1.5 times it, the negative sequence the
// backward one; clockwise axes swap them; the zero sequence makes no field.
TEST(FieldAnalysisTest, TheSequencesMakeTheRotatingFields) {
  const struct {
    std::string name;
    std::vector<Coil> coils;
    ThreePhaseAxes axes;
    double positive, negative, zero;
  } cases[] = {
      {"the three-phase preset: positive sequence alone, counter-clockwise",
       {{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 10, 50, -240}},
       ThreePhaseAxes::CounterClockwise,
       10,
       0,
       0},
      {"the unbalanced preset",
       {{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 5, 50, -240}},
       ThreePhaseAxes::CounterClockwise,
       25.0 / 3,
       5.0 / 3,
       5.0 / 3},
      {"the same currents on axes that follow each other clockwise",
       {{30, 10, 50, 0}, {-90, 10, 50, -120}, {150, 5, 50, -240}},
       ThreePhaseAxes::Clockwise,
       25.0 / 3,
       5.0 / 3,
       5.0 / 3},
      {"in phase: zero sequence alone, no field",
       {{0, 10, 50, 0}, {120, 10, 50, 0}, {240, 10, 50, 0}},
       ThreePhaseAxes::CounterClockwise,
       0,
       0,
       10},
      {"axes not 120 degrees apart",
       {{0, 10, 50, 0}, {90, 10, 50, -120}, {240, 10, 50, -240}},
       ThreePhaseAxes::Other,
       10,
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldAnalysis a = AnalyseField(c.coils);
    ASSERT_TRUE(a.Sequences);
    EXPECT_EQ(a.Axes, c.axes);
    EXPECT_NEAR(std::abs(a.Sequences->Positive), c.positive, 1e-12);
    EXPECT_NEAR(std::abs(a.Sequences->Negative), c.negative, 1e-12);
    EXPECT_NEAR(std::abs(a.Sequences->Zero), c.zero, 1e-12);
    if (c.axes == ThreePhaseAxes::Other) continue;
    const bool ccw = c.axes == ThreePhaseAxes::CounterClockwise;
    EXPECT_NEAR(*a.PositiveField, 1.5 * (ccw ? c.positive : c.negative), 1e-12);
    EXPECT_NEAR(*a.NegativeField, 1.5 * (ccw ? c.negative : c.positive), 1e-12);
  }
  EXPECT_FALSE(AnalyseField(std::vector<Coil>{{0, 10, 50, 0}, {120, 10, 50, 180}}).Sequences);
  EXPECT_FALSE(AnalyseField(std::vector<Coil>{{0, 10, 50, 0}, {120, 10, 60, 0}, {240, 10, 50, 0}}).Sequences);
}

// The animation's 100 steps per period of the slowest coil sample a coil of 50 times its frequency twice a
// period: no more than the sampling theorem's bound, so it is not shown as it is.
TEST(FieldAnalysisTest, CoilsOfFiftyTimesTheSlowestFrequencyAreAliased) {
  const struct {
    std::vector<double> frequencies;
    std::vector<int> aliased;
  } cases[] = {
      {{50, 50}, {}},     {{50, 49 * 50}, {}},    {{50, 50 * 50}, {2}},  {{1, 100}, {2}},
      {{1, 49, 50}, {3}}, {{100, 1, 60}, {1, 3}}, {{0.2, 10, 9.8}, {2}},
  };
  for (const auto& c : cases) {
    std::vector<Coil> coils;
    for (size_t k = 0; k < c.frequencies.size(); ++k)
      coils.push_back({45.0 * static_cast<double>(k), 10, c.frequencies[k], 0});
    EXPECT_EQ(AnalyseField(coils).AliasedCoils, c.aliased) << testing::PrintToString(c.frequencies);
  }
}

// The coils as the program's arithmetic has them: an axis of its own, a coil that adds nothing.
TEST(FieldAnalysisTest, TakesTheCoilsAsTheProgramComputesThem) {
  const CoilAsComputed typed, no_field{std::nullopt, true, std::nullopt};
  const struct {
    std::string name;
    std::vector<Coil> coils;
    std::vector<CoilAsComputed> computed;
    std::vector<Coil> same_field;  // typed coils with the field that the program computes
    FieldKind kind;
  } cases[] = {
      {"an axis turned to 90 degrees and twice as long",
       {{0, 10, 50, 0}, {1e17, 5, 50, -90}},
       {typed, {Vector2{0, 2}, false, std::nullopt}},
       {{0, 10, 50, 0}, {90, 10, 50, -90}},
       FieldKind::Circular},
      {"an axis at 30 degrees, turned by the phase",
       {{0, 10, 50, 0}, {1e12, 5, 50, 90}},
       {typed, {UnitOf(30), false, std::nullopt}},
       {{0, 10, 50, 0}, {30, 5, 50, 90}},
       FieldKind::Elliptical},
      {"a coil that adds nothing, of another frequency",
       {{0, 10, 50, 0}, {90, 10, 60, 1e17}},
       {typed, no_field},
       {{0, 10, 50, 0}, {0, 1e-300, 50, 0}},
       FieldKind::Pulsating},
      {"no coil adds a field",
       {{0, 10, 50, 1e17}, {90, 10, 50, 1e17}},
       {no_field, no_field},
       {},
       FieldKind::None},
      {"none, of mixed frequencies",
       {{0, 10, 50, 1e17}, {90, 10, 60, 1e17}},
       {no_field, no_field},
       {},
       FieldKind::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldAnalysis a = AnalyseField(c.coils, {c.computed, std::nullopt});
    EXPECT_EQ(a.Kind, c.kind);
    for (double t : {0.0, 0.0013, 0.007, 0.0191}) {
      const Vector2 v = ResultantAt(a, t);
      const Vector2 expected = c.same_field.empty() ? Vector2{} : ResultantAt(c.same_field, t);
      EXPECT_NEAR(v.X, expected.X, 1e-12) << t;
      EXPECT_NEAR(v.Y, expected.Y, 1e-12) << t;
    }
    if (c.same_field.empty()) {
      EXPECT_EQ(a.Frequency.has_value(), c.coils[0].Frequency == c.coils[1].Frequency);
      continue;
    }
    const FieldAnalysis b = AnalyseField(c.same_field);
    EXPECT_NEAR(*a.PositiveField, *b.PositiveField, 1e-12);
    EXPECT_NEAR(*a.NegativeField, *b.NegativeField, 1e-12);
    EXPECT_NEAR(*a.Smallest, *b.Smallest, 1e-12);
    EXPECT_EQ(a.Sense, b.Sense);
    EXPECT_EQ(a.Frequency, b.Frequency);
  }
  EXPECT_THROW(AnalyseField(std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 50, 0}}, {{typed}, std::nullopt}),
               std::invalid_argument);
}

TEST(FieldAnalysisTest, RefusesWhatNoDialogAccepts) {
  const std::vector<std::vector<Coil>> tables = {
      {},
      {{0, 0, 50, 0}, {90, 10, 50, 0}},
      {{0, 10, -50, 0}, {90, 10, 50, 0}},
      {{0, 10, 50, 0}, {90, 10, INFINITY, 0}},
      {{0, 10, 50, NAN}, {90, 10, 50, 0}},
  };
  for (const auto& coils : tables) EXPECT_THROW(AnalyseField(coils), std::invalid_argument);
  const FieldAnalysis mixed = AnalyseField(std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 60, 0}});
  EXPECT_THROW(RotatingFieldsAt(mixed, 0), std::invalid_argument);
}

}  // namespace
}  // namespace vorti::analysis
