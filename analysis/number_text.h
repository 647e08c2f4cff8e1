// Decimal text of doubles with the point whatever the locale, and without iostreams (whose locale machinery
// the web page cannot afford). The forms are printf's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorti::analysis {

// x in printf's %.*e form with the fewest significant digits (1 to 17) that read back as x: "5e+01",
// "1.2345e-07". Finite x only.
std::string ShortestScientific(double x);
// The power of ten of a number in that form: 1 of "5e+01", -7 of "1.2345e-07".
int ScientificExponent(std::string_view scientific);
// x to `digits` significant digits, printf's %.*g: "14.1421356237", "1e-07"; 0 has no sign.
std::string Significant(double x, int digits);
// x with `decimals` digits after the point, printf's %.*f.
std::string Fixed(double x, int decimals);
// The double nearest to text written as the standard conversions take it ("-2.5e3", "0.25"), all of it;
// none for anything else.
std::optional<double> ParseDouble(std::string_view text);

}  // namespace vorti::analysis
