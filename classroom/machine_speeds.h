// The field as the stator of a machine with p pole pairs makes it, and a rotor turning at slip s: what a
// machines course takes from the field. Electrical angles and speeds are the field's; a machine with p pole
// pairs turns them into mechanical ones by dividing by p.
#pragma once

#include <optional>

#include "analysis/field_analysis.h"

namespace vorti::classroom {

struct MachineSettings {
  int PolePairs = 1;  // p, from 1
  double Slip = 0;    // s = (n_s - n) / n_s: 0 turns with the field (synchronous), 1 stands still
};

// All none where the field does not rotate at one frequency (pulsating, none, mixed frequencies): such a
// field has no synchronous speed.
struct MachineSpeeds {
  std::optional<double> SynchronousRpm;  // n_s = 60 f / p
  std::optional<double> RotorRpm;        // (1 - s) n_s
  std::optional<double> RotorFrequency;  // Hz, s f: of the currents that the field induces in the rotor
  // The resultant's direction over a period, mechanical rpm: 60 / p times its slowest and fastest turns per
  // second; n_s on average.
  std::optional<double> AngularSpeedRpmMin, AngularSpeedRpmMax;
};

// Throws std::invalid_argument for fewer than 1 pole pair or a slip outside 0 to 1.
MachineSpeeds SpeedsOf(const analysis::FieldAnalysis& analysis, const MachineSettings& machine);

}  // namespace vorti::classroom
