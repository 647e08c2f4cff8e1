/*
 * Checks a pass, the coils with their analysis and time scale, and what is drawn from it at each
 * step. MakePass turns coils into a pass; GeometryAtStep takes the pass, a step and a machine and
 * gives the field vectors and angles; PolesAtStep and StepNumbers work on that geometry, and
 * PassJson writes the pass for the page. Expected values come from closed formulas for circular,
 * elliptical and pulsating fields. What a field does not have is an empty optional in the geometry
 * and NaN among the step's numbers.
 */
#include "classroom/pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scenario/presets.h"

namespace vorti::classroom {
namespace {

using analysis::Coil;

constexpr double kPi = std::numbers::pi;

// The difference of two angles, into (-180, 180].
double AngleApart(double a, double b) {
  // Comparing through the remainder keeps a test from failing where an angle wraps: 359 and 1
  // degrees are remainder(358, 360) = -2 apart, not 358.
  return std::remainder(a - b, 360.0);
}

TEST(PassTest, APassKnowsItsPresetByItsValues) {
  const struct {
    std::vector<Coil> coils;
    std::string list, scenario;
    // One period of the lowest frequency, in seconds: 50 and 100 Hz give 1 / 50 = 0.02, and 2.5
    // and 0.5 Hz give 1 / 0.5 = 2.
    double period_scale;
  } cases[] = {
      {{{0, 10, 50, 0}, {90, 10, 50, 90}}, "0,10,50,0;90,10,50,90", "two-phase", 0.02},
      {{{0, 10, 50, 0}, {90, 10, 100, 0}}, "0,10,50,0;90,10,100,0", "two-frequencies", 0.02},
      {{{0, 10, 50, 0}, {90, 10, 50, 90.5}}, "0,10,50,0;90,10,50,90.5", "coils", 0.02},
      // To 12 digits, what the program holds of 0.1 and of 1/3.
      {{{0.1, 1.0 / 3, 2.5, -1e-7}, {1e20, 10, 0.5, 0}},
       "0.1,0.333333333333,2.5,-1e-07;1e+20,10,0.5,0",
       "coils",
       2},
  };
  for (const auto& c : cases) {
    const Pass pass = MakePass(c.coils);
    EXPECT_EQ(pass.CoilList, c.list);
    EXPECT_EQ(pass.Scenario, c.scenario);
    EXPECT_DOUBLE_EQ(pass.PeriodScale, c.period_scale);
    EXPECT_EQ(pass.Analysis.Coils.size(), c.coils.size());
  }
  // One coil of zero amplitude is enough to refuse the whole table, although the other coil is
  // valid.
  EXPECT_THROW(MakePass(std::vector<Coil>{{0, 0, 50, 0}, {90, 10, 50, 0}}), std::invalid_argument);
}

// A step is a hundredth of the period scale, so step 100 falls one whole period after step 0. At
// 0.02 s the time climbs to 6.5534 s at step 32767 and goes on from -6.5536 s.
TEST(PassTest, StepTimeWrapsAsTheProgramsStepIndex) {
  EXPECT_DOUBLE_EQ(StepTime(0.02, 0), 0);
  EXPECT_DOUBLE_EQ(StepTime(0.02, 100), 0.02);
  EXPECT_DOUBLE_EQ(StepTime(0.02, 32767), 32767 * 0.02 / 100);
  // 16 bits: after 32767 the time starts again from -32768 steps.
  EXPECT_EQ(StepTime(0.02, 32768), StepTime(0.02, -32768));
  EXPECT_DOUBLE_EQ(StepTime(0.02, 32768), -32768 * 0.02 / 100);
}

// The three-phase field is 15 A/m turning counter-clockwise from -90 degrees, its two phases swapped 15 A/m
// turning clockwise from 90: the field's p north directions and the rotor follow it, mechanically 1 / p
// as fast, the rotor (1 - s) as fast again.
TEST(PassTest, TheMachineFollowsACircularField) {
  const struct {
    const char* preset;
    double start_deg, sense;
  } fields[] = {{"three-phase", -90, 1}, {"three-phase-reversed", 90, -1}};
  for (const auto& field : fields) {
    const scenario::Preset& preset = *scenario::FindPreset(field.preset);
    // Swapping the phases of the second and third coils reverses the rotation. The scenario's name
    // is asserted below, so that these coils and the preset cannot drift apart.
    const Pass pass = MakePass(std::vector<Coil>{{0, 10, 50, 0},
                                                 {120, 10, 50, field.sense > 0 ? -120.0 : -240.0},
                                                 {240, 10, 50, field.sense > 0 ? -240.0 : -120.0}});
    ASSERT_EQ(pass.Scenario, preset.Name);
    for (const MachineSettings machine :
         {MachineSettings{1, 0}, MachineSettings{2, 0}, MachineSettings{3, 0.04}}) {
      const double p = machine.PolePairs;
      // Three periods of 100 steps. Since 7 and 100 share no factor, the samples fall at a
      // different point of the cycle each time instead of repeating the same few.
      for (int64_t step = 0; step < 300; step += 7) {
        SCOPED_TRACE(std::string(field.preset) + " p " + std::to_string(machine.PolePairs) + " step " +
                     std::to_string(step));
        const StepGeometry g = GeometryAtStep(pass, step, machine);
        const double t = static_cast<double>(step) * 0.02 / 100;
        const double direction = field.start_deg + field.sense * 360 * 50 * t;
        EXPECT_NEAR(g.Resultant.X, 15 * std::cos(direction * kPi / 180), 1e-9);
        EXPECT_NEAR(g.Resultant.Y, 15 * std::sin(direction * kPi / 180), 1e-9);
        // A circular field lies wholly in the component that turns its way, so that one equals the
        // resultant and the other is zero.
        const analysis::Vector2 turning = field.sense > 0 ? *g.Forward : *g.Backward;
        const analysis::Vector2 still = field.sense > 0 ? *g.Backward : *g.Forward;
        EXPECT_NEAR(turning.X, g.Resultant.X, 1e-9);
        EXPECT_NEAR(turning.Y, g.Resultant.Y, 1e-9);
        EXPECT_NEAR(std::hypot(still.X, still.Y), 0, 1e-9);
        ASSERT_EQ(g.Coils.size(), 3u);
        EXPECT_NEAR(*g.AngularSpeedRpm, field.sense * 3000 / p, 1e-6);
        ASSERT_TRUE(g.FieldNorthDeg && g.RotorDeg);
        // p directions 360 / p apart: the first of them in [0, 360 / p).
        EXPECT_GE(*g.FieldNorthDeg, 0);
        EXPECT_LT(*g.FieldNorthDeg, 360 / p);
        // Multiplying by p turns a mechanical angle back into the field's electrical one: with two
        // pole pairs 135 * 2 = 270, which is -90. Any of the p directions would pass here; the
        // range checked above singles out the first.
        EXPECT_NEAR(AngleApart(*g.FieldNorthDeg * p, direction), 0, 1e-9);
        // The rotor starts on the field's first north direction. A negative start is brought into
        // [0, 360) before the division, since the order decides which pole it is: 270 / 2 = 135,
        // but -90 / 2 = -45, the other pole at 315.
        const double start = (field.start_deg < 0 ? field.start_deg + 360 : field.start_deg) / p;
        const double rotor = start + field.sense * 360 * (1 - machine.Slip) * 50 * t / p;
        EXPECT_NEAR(AngleApart(*g.RotorDeg, rotor), 0, 1e-9);
        EXPECT_GE(*g.RotorDeg, 0);
        EXPECT_LT(*g.RotorDeg, 360);
      }
    }
  }
}

// x = 10 sin wt, y = 5 cos wt: on the minor axis at t = 0, on the major axis a quarter period later; the
// direction turns clockwise at f a / b and f b / a there.
TEST(PassTest, TheAngularSpeedOfAnEllipseAtItsAxes) {
  const Pass pass = MakePass(std::vector<Coil>{{0, 10, 50, 0}, {90, 5, 50, 90}});
  const struct {
    int64_t step;
    int pole_pairs;
    // The supply alone gives 60 * 50 = 3000 rpm; the axes 10 and 5 make it 3000 * 10 / 5 = 6000 at
    // the minor axis and 3000 * 5 / 10 = 1500 at the major. Two pole pairs halve both, and
    // clockwise is negative.
    double x, y, rpm;
  } cases[] = {{0, 1, 0, 5, -6000}, {25, 1, 10, 0, -1500}, {50, 2, 0, -5, -3000}, {75, 2, -10, 0, -750}};
  for (const auto& c : cases) {
    const StepGeometry g = GeometryAtStep(pass, c.step, {c.pole_pairs, 0});
    EXPECT_NEAR(g.Resultant.X, c.x, 1e-12);
    EXPECT_NEAR(g.Resultant.Y, c.y, 1e-12);
    EXPECT_NEAR(*g.AngularSpeedRpm, c.rpm, 1e-9);
  }
}

TEST(PassTest, WhatIsNotDrawnForFieldsThatDoNotRotate) {
  const struct {
    std::string name;
    std::vector<Coil> coils;
    // The two conditions differ: the rotating fields need a single frequency, even if they add up
    // to zero, while a north direction also needs a resultant that is not zero.
    bool rotating_fields, field_north;
  } cases[] = {
      {"pulsating", {{0, 10, 50, 0}, {120, 10, 50, 180}}, true, true},
      {"the coils cancel", {{0, 10, 50, 0}, {180, 10, 50, 0}}, true, false},
      {"mixed frequencies", {{0, 10, 50, 0}, {90, 10, 100, 0}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pass pass = MakePass(c.coils);
    // Step 10: no coil's sine is 0.
    const StepGeometry g = GeometryAtStep(pass, 10, {2, 0.05});
    EXPECT_EQ(g.Coils.size(), 2u);
    EXPECT_EQ(g.Forward.has_value(), c.rotating_fields);
    EXPECT_EQ(g.Backward.has_value(), c.rotating_fields);
    EXPECT_EQ(g.FieldNorthDeg.has_value(), c.field_north);
    EXPECT_FALSE(g.AngularSpeedRpm || g.RotorDeg);
    // The list keeps its length and places whatever the field, so that an index goes on matching
    // its name: 7 and 8 are the third coil, 9 starts the forward field, 13 is the angular speed
    // and 15 the rotor.
    const std::vector<double> numbers = StepNumbers(g);
    ASSERT_EQ(numbers.size(), StepNumberNames().size());
    EXPECT_TRUE(std::isnan(numbers[7]) && std::isnan(numbers[8])) << "no coil 3";
    EXPECT_EQ(std::isnan(numbers[9]), !c.rotating_fields);
    EXPECT_TRUE(std::isnan(numbers[13]) && std::isnan(numbers[15]));
  }
  // Pulsating along 150 degrees: it points one way, then back; where it is 0, nowhere.
  const Pass pulsating = MakePass(std::vector<Coil>{{0, 10, 50, 0}, {120, 10, 50, 180}});
  EXPECT_NEAR(*GeometryAtStep(pulsating, 10, {1, 0}).FieldNorthDeg, 330, 1e-9);
  EXPECT_NEAR(*GeometryAtStep(pulsating, 60, {1, 0}).FieldNorthDeg, 150, 1e-9);
  // The electrical 150 degrees divided by three pole pairs; the other two north directions would
  // be 120 degrees further on each time.
  EXPECT_NEAR(*GeometryAtStep(pulsating, 60, {3, 0}).FieldNorthDeg, 50, 1e-9);
  // The second coil's phase of 180 degrees can leave a tiny rounding residue instead of an exact
  // zero sine, and that must not count as a direction.
  EXPECT_FALSE(GeometryAtStep(pulsating, 0, {1, 0}).FieldNorthDeg);
}

// Two pole pairs: the three-phase field points at -90 degrees at t = 0, mechanically 135 and 315, its
// south poles halfway between; a quarter period later it has turned by 90 electrical degrees, 45 mechanical.
TEST(PassTest, ThePolesOfAMachineWithPPolePairs) {
  const Pass pass = MakePass(std::vector<Coil>{{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 10, 50, -240}});
  const struct {
    int64_t step;
    int pole_pairs;
    // Entries pair up by index, each south pole 180 / p after its north: with two pole pairs 135 +
    // 90 = 225, and 315 + 90 = 405, which is 45.
    std::vector<double> north, south;
  } cases[] = {
      {0, 1, {270}, {90}},
      {0, 2, {135, 315}, {225, 45}},
      {25, 2, {0, 180}, {90, 270}},
      {0, 3, {90, 210, 330}, {150, 270, 30}},
  };
  for (const auto& c : cases) {
    const std::optional<FieldPoles> poles =
        PolesAtStep(GeometryAtStep(pass, c.step, {c.pole_pairs, 0}), {c.pole_pairs, 0});
    ASSERT_TRUE(poles);
    ASSERT_EQ(poles->NorthDeg.size(), c.north.size());
    for (size_t k = 0; k < c.north.size(); ++k) {
      EXPECT_NEAR(AngleApart(poles->NorthDeg[k], c.north[k]), 0, 1e-9) << c.step << " " << c.pole_pairs;
      EXPECT_NEAR(AngleApart(poles->SouthDeg[k], c.south[k]), 0, 1e-9) << c.step << " " << c.pole_pairs;
    }
  }
  const Pass mixed = MakePass(std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 100, 0}});
  EXPECT_FALSE(PolesAtStep(GeometryAtStep(mixed, 10, {}), {}));
}

TEST(PassTest, TheStepsNumbersInTheirOrder) {
  // Three coils and a circular field, so that no number is missing: the lists are compared
  // exactly, and a NaN would not equal even itself.
  const Pass pass = MakePass(std::vector<Coil>{{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 10, 50, -240}});
  const StepGeometry g = GeometryAtStep(pass, 13, {2, 0});
  const std::vector<double> numbers = StepNumbers(g);
  const std::vector<double> expected = {
      g.Time,        g.Resultant.X,      g.Resultant.Y,    g.Coils[0].X, g.Coils[0].Y, g.Coils[1].X,
      g.Coils[1].Y,  g.Coils[2].X,       g.Coils[2].Y,     g.Forward->X, g.Forward->Y, g.Backward->X,
      g.Backward->Y, *g.AngularSpeedRpm, *g.FieldNorthDeg, *g.RotorDeg,  *g.FrameDeg};
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(StepNumberNames().size(), numbers.size());
  EXPECT_EQ(StepNumberNames().front(), "time_s");
  EXPECT_EQ(StepNumberNames().back(), "frame_deg");
}

// Seen from a frame turning with H+ (the step's vectors turned back by FrameDeg), a circular field stands
// still, and an elliptical one is H+ standing still plus H- turning clockwise at twice the supply's speed.
TEST(PassTest, TheFrameTurningWithTheForwardField) {
  auto back = [](analysis::Vector2 v, double degrees) {
    const double a = -degrees * std::numbers::pi / 180;
    return analysis::Vector2{v.X * std::cos(a) - v.Y * std::sin(a), v.X * std::sin(a) + v.Y * std::cos(a)};
  };
  const struct {
    std::vector<Coil> coils;
    // The magnitudes of H+ and H-. For the clockwise ellipse with axes 10 and 5 they are (10 - 5)
    // / 2 = 2.5 and (10 + 5) / 2 = 7.5; a pulsating field splits into two equal halves.
    double forward, backward;  // A/m
  } cases[] = {
      {{{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 10, 50, -240}}, 15, 0},
      {{{0, 10, 50, 0}, {90, 5, 50, 90}}, 2.5, 7.5},
      {{{0, 10, 60, 0}, {90, 10, 60, 0}}, 7.0710678118654755, 7.0710678118654755},
  };
  for (const auto& c : cases) {
    const Pass pass = MakePass(c.coils);
    const StepGeometry start = GeometryAtStep(pass, 0, {});
    // Steps 99 and 100 lie on either side of a full turn, and 1234 is 12.34 turns, so the frame's
    // angle must have wrapped to 0.34 * 360 = 122.4 degrees.
    for (int64_t step : {0, 7, 25, 60, 99, 100, 1234}) {
      SCOPED_TRACE(step);
      const StepGeometry g = GeometryAtStep(pass, step, {});
      ASSERT_TRUE(g.FrameDeg);
      EXPECT_GE(*g.FrameDeg, 0);
      EXPECT_LT(*g.FrameDeg, 360);
      EXPECT_NEAR(*g.FrameDeg, std::fmod(360 * *pass.Analysis.Frequency * g.Time + 360, 360), 1e-6);
      const analysis::Vector2 forward = back(*g.Forward, *g.FrameDeg);
      EXPECT_NEAR(forward.X, start.Forward->X, 1e-9);
      EXPECT_NEAR(forward.Y, start.Forward->Y, 1e-9);
      // H- turned back by the frame has turned by twice the frame's angle, clockwise.
      const analysis::Vector2 backward = back(*g.Backward, *g.FrameDeg);
      // At step 25 the frame stands at 90 degrees, and H-, itself turned by -90, appears turned by
      // -180.
      const analysis::Vector2 expected = back(*start.Backward, 2 * *g.FrameDeg);
      EXPECT_NEAR(backward.X, expected.X, 1e-9);
      EXPECT_NEAR(backward.Y, expected.Y, 1e-9);
      EXPECT_NEAR(std::hypot(forward.X, forward.Y), c.forward, 1e-9);
      EXPECT_NEAR(std::hypot(backward.X, backward.Y), c.backward, 1e-9);
    }
  }
  EXPECT_FALSE(GeometryAtStep(MakePass(std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 100, 0}}), 3, {}).FrameDeg);
}

TEST(PassTest, PassJsonHasThePassTheWordsAndTheGeometry) {
  const Pass pass = MakePass(std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 50, 90}});
  const std::string json = PassJson(pass, {2, 0.5});
  // Each part is searched for on its own, so neither the order of the parts nor the computed
  // numbers between them is pinned.
  for (const char* part :
       {"{\"scenario\": \"two-phase\", \"coils\": \"0,10,50,0;90,10,50,90\", \"period_scale_s\": 0.02, "
        "\"analysis\": {\"format\": 1, \"coils\": [{\"orientation_deg\": 0, ",
        "\"kind\": \"circular\"",
        "\"pole_pairs\": 2, \"slip\": 0.5, \"synchronous_rpm\": 1500, \"rotor_rpm\": 750,",
        "\"aliased_coils\": []}, \"readouts\": [{\"key\": \"kind\", \"label\": [\"Tipo\", \"kind\"], "
        "\"value\": "
        "[\"circolare\", \"circular\"]}, ",
        "{\"key\": \"coils\", \"label\": [\"Bobine\", \"coils\"], \"value\": [\"0,10,50,0;90,10,50,90\", "
        "\"0,10,50,0;90,10,50,90\"]}], \"notes\": [], \"path_span_s\": 0.02, \"path\": [[0, 10], [",
        // Closed: it ends where it began, one period later.
        ", [0, 10]], \"explorer\": {\"coil_axes\": [[1, 0], [0, 1]], \"largest_coil_a_m\": 10, "
        "\"largest_a_m\": 10, "
        "\"rotating_fields\": true, \"field_poles\": true, \"rotor\": true, \"pole_pairs\": 2, \"slip\": "
        "0.5, "
        "\"machine_note\": null, \"rotating_fields_note\": null, \"frame_path\": [[0, 10], ",
        // Seen from the frame turning with H+, a clockwise circle turns at twice the speed: back at the start
        // after half a period, once more after a whole one.
        ", [0, 10]]}, \"step_numbers\": [\"time_s\", \"resultant_x_a_m\", "})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json.substr(0, 3000);
  EXPECT_TRUE(json.ends_with("\"frame_deg\"]}")) << json.substr(json.size() - 80);

  // No rotor for mixed frequencies, and why; the path over 10 periods of the slowest coil.
  const std::string mixed = PassJson(MakePass(std::vector<Coil>{{0, 10, 50, 0}, {90, 10, 50.01, 0}}), {});
  for (const char* part :
       {"\"notes\": [[\"Le frequenze delle bobine sono diverse", "\"path_span_s\": 0.2, ",
        "\"rotating_fields\": false, \"field_poles\": false, \"rotor\": false",
        "\"machine_note\": [\"Le frequenze delle bobine sono diverse: il campo non ruota a una sola "
        "velocità e non ha velocità di sincronismo. Perciò la macchina non si disegna.\", \"The "
        "coils' frequencies differ: the field does not turn at one speed and has no synchronous "
        "speed. So no machine is drawn.\"], \"rotating_fields_note\": [\"Le frequenze delle bobine sono "
        "diverse: il campo non è la somma di due campi rotanti",
        "\"frame_path\": null}"})
    EXPECT_NE(mixed.find(part), std::string::npos) << part << "\n" << mixed.substr(0, 3000);
}

TEST(PassTest, PresetsJsonForThePagesButtons) {
  const std::string json = PresetsJson();
  EXPECT_TRUE(
      json.starts_with("[{\"name\": \"three-phase\", \"coils\": \"0,10,50,0;120,10,50,-120;240,10,50,-240\", "
                       "\"description\": \"three coils 120 degrees apart"))
      << json;
  // Looks for each preset by name and coil list together, so a name written with another preset's
  // coils fails too.
  for (const scenario::Preset& preset : scenario::Presets())
    EXPECT_NE(json.find("{\"name\": \"" + std::string(preset.Name) + "\", \"coils\": \"" +
                        std::string(preset.Coils)),
              std::string::npos)
        << preset.Name;
  EXPECT_NE(json.find("\"words\": [\"tre bobine a 120 gradi"), std::string::npos) << json;
  EXPECT_TRUE(json.ends_with("\"]}]"));
  EXPECT_EQ(PresetNames().size(), scenario::Presets().size());
}

}  // namespace
}  // namespace vorti::classroom
