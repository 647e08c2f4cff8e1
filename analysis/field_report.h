// The field's analysis as text for a person and as JSON for a program. Both are plain ASCII, and their
// numbers use the point whatever the locale.
#pragma once

#include <string>
#include <vector>

#include "analysis/field_analysis.h"

namespace vorti::analysis {

// A few lines of English, with the Italian term beside the English one where the classroom uses it, e.g.
// "circular (circolare)". Results to 6 significant digits, the coils' values as they were given.
std::string TextReport(const FieldAnalysis& analysis);

// The sentences of the text report that say where the program departs from the typed coils: a runtime error
// that will stop it, a coil's angle beyond its precision. One line each, without a line end; none when the
// program computes the typed field.
std::vector<std::string> ProgramNotes(const FieldAnalysis& analysis);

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
//   "h_plus_a_m"             H+, the counter-clockwise rotating field (positive sequence), null when mixed
//   "h_minus_a_m"            H-, the clockwise rotating field (negative sequence), null when mixed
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
//
// The coils' values are written as given (shortest form that reads back exactly), the results to 12
// significant digits, the precision of the program's own numbers.
std::string JsonReport(const FieldAnalysis& analysis);

}  // namespace vorti::analysis
