// The field's analysis as text for a person and as JSON for a program, with what a machine with the given
// pole pairs and slip makes of it. Both are plain ASCII, and their numbers use the point whatever the
// locale.
#pragma once

#include <string>

#include "analysis/field_analysis.h"
#include "classroom/json_writer.h"
#include "classroom/machine_speeds.h"

namespace vorti::classroom {

// A few lines of English, with the Italian term beside the English one where the classroom uses it, e.g.
// "circular (circolare)": first, after the coils, where the program departs from them (words.h's
// ProgramNotes). Results to 6 significant digits, the coils' values as they were given.
std::string TextReport(const analysis::FieldAnalysis& analysis, const MachineSettings& machine = {});

// One JSON object. Its keys, always all present and in this order (null where the entry does not apply):
//
//   "format"                 1; raised only when a key changes its meaning or goes away
//   "coils"                  array of {"orientation_deg", "field_max_a_m", "frequency_hz", "phase_deg",
//                            "axis_as_computed", "adds_no_field", "phase_departure"}: the values as given,
//                            then how the program holds the coil (CoilAsComputed): [cos, sin] of the
//                            orientation as it computes them where the analysis takes them, else null;
//                            true where its value of the coil's field is 0 at every step (the analysis leaves
//                            the coil out); the largest departure of its sine from the typed phase's, as a
//                            share of the field maximum, where above 1e-6, else null
//   "one_frequency"          true when every coil has the same frequency
//   "kind"                   "circular", "elliptical", "pulsating", "none" (the coils cancel) or
//                            "mixed-frequencies"
//   "rotation"               "counter-clockwise", "clockwise", or null (pulsating, none, mixed)
//   "frequency_hz"           the common frequency, null when mixed
//   "h_plus_a_m"             H+, the forward field, rotating counter-clockwise; null when mixed
//   "h_minus_a_m"            H-, the backward field, rotating clockwise; null when mixed
//   "largest_a_m"            the resultant's largest magnitude, H+ + H-, null when mixed
//   "smallest_a_m"           its smallest magnitude, |H+ - H-|, null when mixed
//   "axial_ratio"            smallest / largest, from 0 (pulsating) to 1 (circular); null for none and mixed
//   "major_axis_deg"         the direction of largest magnitude, 0 up to 180; elliptical and pulsating only
//   "revolutions_per_second" f; circular and elliptical only
//   "rpm_one_pole_pair"      60 f, the speed of a machine with one pole pair; circular and elliptical only
//   "repeat_period_s"        after which the tip's path repeats: 1/f at one frequency; for mixed frequencies
//                            the common period, null when it is longer than 1000 turns of the slowest coil
//   "runtime_error"          200, 205 or 207: the runtime error with which the program will stop; null when
//                            it runs on
//   "runtime_error_step"     the animation's step in which it stops, from 0 in the order it runs them (that
//                            many are shown first); null when it runs on or stops before the first step,
//                            while it draws the graphics screen
//   "pole_pairs"             p, as given (1 unless told)
//   "slip"                   s, as given (0 unless told)
//   "synchronous_rpm"        n_s = 60 f / p; circular and elliptical only
//   "rotor_rpm"              (1 - s) n_s; circular and elliptical only
//   "rotor_frequency_hz"     s f; circular and elliptical only
//   "angular_speed_rpm_min"  the slowest and the fastest turning of the resultant's direction over a period,
//   "angular_speed_rpm_max"  mechanical rpm (60 / p times its turns per second); circular and elliptical only
//   "positive_sequence_a_m"  the symmetrical components of three coils' currents at one frequency, the
//   "negative_sequence_a_m"  phasors H_k at phase_k in the order typed; null for two coils or mixed
//   "zero_sequence_a_m"      frequencies
//   "unbalance"              negative / positive sequence; null where either is null or positive is 0
//   "aliased_coils"          the coils, numbered from 1, of 50 or more times the slowest coil's frequency,
//                            which the animation does not show as they are; [] for none
//
// The coils' values, the pole pairs and the slip are written as given (shortest form that reads back
// exactly), the results to 12 significant digits, the precision of the program's own numbers. Ends with a
// line end.
std::string JsonReport(const analysis::FieldAnalysis& analysis, const MachineSettings& machine = {});
// The same object into a writer, laid out as asked.
void WriteJsonReport(JsonWriter& json, const analysis::FieldAnalysis& analysis,
                     const MachineSettings& machine, Layout layout);

}  // namespace vorti::classroom
