/*
 * Checks the speeds that SpeedsOf derives from an analysed field and a machine's pole pairs and
 * slip. Coils go through AnalyseField first, and its result goes into SpeedsOf with the settings.
 * The speeds are filled for a field that rotates at one frequency, left empty for one that does
 * not, and refused with an exception for impossible settings.
 */
#include "classroom/machine_speeds.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorti::classroom {
namespace {

using analysis::AnalyseField;
using analysis::Coil;

const std::vector<Coil> kThreePhase = {{0, 10, 50, 0}, {120, 10, 50, -120}, {240, 10, 50, -240}};
const std::vector<Coil> kElliptical = {{0, 10, 50, 0}, {90, 5, 50, 90}};

// n_s = 60 f / p, the rotor at (1 - s) n_s with currents of s f; the direction of an elliptical field turns
// from f b / a to f a / b turns per second, divided by p.
TEST(MachineSpeedsTest, SynchronousSpeedRotorAndAngularSpeed) {
  const struct {
    std::string name;
    // A reference may also bind to the table written in place in the last case: brace
    // initialisation of an aggregate keeps that temporary alive as long as the array.
    const std::vector<Coil>& coils;
    MachineSettings machine;
    // Four pole pairs at slip 0.04: 60 * 50 / 4 = 750 rpm, the rotor at 0.96 * 750 = 720, its
    // currents at 0.04 * 50 = 2 Hz.
    double synchronous, rotor, rotor_frequency, slowest, fastest;
  } cases[] = {
      {"one pole pair at 50 Hz", kThreePhase, {1, 0}, 3000, 3000, 0, 3000, 3000},
      {"two pole pairs", kThreePhase, {2, 0}, 1500, 1500, 0, 1500, 1500},
      {"four pole pairs at slip 0.04", kThreePhase, {4, 0.04}, 750, 720, 2, 750, 750},
      {"a rotor at rest", kThreePhase, {3, 1}, 1000, 0, 50, 1000, 1000},
      {"the elliptical preset: between 1500 and 6000 rpm", kElliptical, {1, 0}, 3000, 3000, 0, 1500, 6000},
      {"the same with two pole pairs", kElliptical, {2, 0.5}, 1500, 750, 25, 750, 3000},
      {"1000 pole pairs at 60 Hz", {{0, 1, 60, 0}, {90, 1, 60, -90}}, {1000, 0.5}, 3.6, 1.8, 30, 3.6, 3.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MachineSpeeds s = SpeedsOf(AnalyseField(c.coils), c.machine);
    ASSERT_TRUE(s.SynchronousRpm && s.RotorRpm && s.RotorFrequency && s.AngularSpeedRpmMin);
    EXPECT_NEAR(*s.SynchronousRpm, c.synchronous, 1e-9 * c.synchronous);
    // The tolerance is scaled by the synchronous speed, because the rotor's own is 0 at slip 1 and
    // would leave no tolerance.
    EXPECT_NEAR(*s.RotorRpm, c.rotor, 1e-9 * c.synchronous);
    EXPECT_NEAR(*s.RotorFrequency, c.rotor_frequency, 1e-12);
    EXPECT_NEAR(*s.AngularSpeedRpmMin, c.slowest, 1e-9 * c.slowest);
    EXPECT_NEAR(*s.AngularSpeedRpmMax, c.fastest, 1e-9 * c.fastest);
  }
}

TEST(MachineSpeedsTest, NoneWhereTheFieldDoesNotRotateAtOneFrequency) {
  const std::vector<Coil> tables[] = {
      {{0, 10, 50, 0}, {90, 10, 50, 0}},     // pulsating
      {{0, 10, 50, 0}, {120, 10, 50, 180}},  // an open phase: pulsating too
      {{0, 10, 50, 0}, {180, 10, 50, 0}},    // the coils cancel
      {{0, 10, 50, 0}, {90, 10, 100, 0}},    // mixed frequencies
  };
  for (const std::vector<Coil>& coils : tables) {
    const MachineSpeeds s = SpeedsOf(AnalyseField(coils), {2, 0.03});
    EXPECT_FALSE(s.SynchronousRpm || s.RotorRpm || s.RotorFrequency || s.AngularSpeedRpmMin ||
                 s.AngularSpeedRpmMax);
  }
}

TEST(MachineSpeedsTest, RefusesAMachineThatCannotBe) {
  const analysis::FieldAnalysis a = AnalyseField(kThreePhase);
  // NaN needs its own case: it compares false with both limits, so a check for slip < 0 or slip >
  // 1 would let it through.
  for (const MachineSettings machine :
       {MachineSettings{0, 0}, MachineSettings{-1, 0}, MachineSettings{1, -0.1}, MachineSettings{1, 1.5},
        MachineSettings{1, std::nan("")}})
    EXPECT_THROW(SpeedsOf(a, machine), std::invalid_argument);
}

}  // namespace
}  // namespace vorti::classroom
