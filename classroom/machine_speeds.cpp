/*
 * Converts the field's turns per second into a machine's mechanical rpm and rotor values, after
 * refusing settings out of range.
 */
#include "classroom/machine_speeds.h"

#include <cmath>
#include <stdexcept>

#include "analysis/failure.h"

namespace vorti::classroom {

MachineSpeeds SpeedsOf(const analysis::FieldAnalysis& analysis, const MachineSettings& machine) {
  if (machine.PolePairs < 1) analysis::Fail<std::invalid_argument>("machine: at least 1 pole pair");
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(machine.Slip >= 0 && machine.Slip <= 1))
    analysis::Fail<std::invalid_argument>("machine: a slip from 0 to 1");
  MachineSpeeds speeds;
  if (!analysis.RevolutionsPerSecond) return speeds;
  const double f = *analysis.RevolutionsPerSecond, p = machine.PolePairs, s = machine.Slip;
  speeds.SynchronousRpm = 60 * f / p;
  speeds.RotorRpm = (1 - s) * *speeds.SynchronousRpm;
  speeds.RotorFrequency = s * f;
  // Dereferenced untested: an analysis with RevolutionsPerSecond set must have both of these
  // bounds.
  speeds.AngularSpeedRpmMin = 60 * *analysis.TurnsPerSecondMin / p;
  speeds.AngularSpeedRpmMax = 60 * *analysis.TurnsPerSecondMax / p;
  return speeds;
}

}  // namespace vorti::classroom
