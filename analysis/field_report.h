// The field's analysis as text for a person and as JSON for a program. Both are plain ASCII, and their
// numbers use the point whatever the locale.
#pragma once

#include <string>

#include "analysis/field_analysis.h"

namespace vorti::analysis {

// A few lines of English, with the Italian term beside the English one where the classroom uses it, e.g.
// "circular (circolare)". Results to 6 significant digits, the coils' values as they were given.
std::string TextReport(const FieldAnalysis& analysis);

// One JSON object. Its keys, always all present and in this order (null where the entry does not apply):
//
//   "format"                 1; raised only when a key changes its meaning or goes away
//   "coils"                  array of {"orientation_deg", "field_max_a_m", "frequency_hz", "phase_deg"}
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
//
// The coils' values are written as given (shortest form that reads back exactly), the results to 12
// significant digits, the precision of the program's own numbers.
std::string JsonReport(const FieldAnalysis& analysis);

}  // namespace vorti::analysis
