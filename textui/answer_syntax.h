// The syntax of the dialog's answers, and which answers each question accepts.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/real.h"

namespace vorti {

template <typename T>
struct Conversion {
  T Value{};
  // 0 when the whole answer was used, otherwise the position (from 1) of the first character that the syntax
  // does not allow, or one past the end when the answer stops too early or the number is out of range. Blanks
  // count in the position; a character that is not allowed wins over a range failure.
  int ErrorPosition = 0;
  bool Ok() const { return ErrorPosition == 0; }
};

// Leading blanks (character 32 only), an optional sign, then decimal digits or "$" and hexadecimal digits;
// nothing after. The value must fit 32 signed bits.
Conversion<int32_t> WholeNumberSyntax(std::string_view answer);
// Leading blanks, an optional sign, a mantissa with an optional point, an optional exponent "E" or "e" in
// whole-number syntax from -63 to 63; within the range of Real. The range means three limits: the mantissa's
// digits read as one whole number, and the value itself, convert to at most the largest Real (so 40 or more
// significant mantissa digits always fail); the scale, the exponent less the count of digits after the point,
// lies in -74..38. A value that rounds below the smallest Real is 0, and zero has no sign. A failure of
// either syntax never ends the program: it only gives an error position.
Conversion<Real> RealNumberSyntax(std::string_view answer);

// The acceptance tests of the five questions. coil is 1..3. On acceptance the value is written to the out
// parameter; a refused answer leaves it as it was.
bool AcceptCoilCount(std::string_view answer, int16_t& count);
bool AcceptOrientation(std::string_view answer, int coil, Real& orientation);  // differs from coil - 1's
bool AcceptFieldMax(std::string_view answer, Real& field_max);                 // above 0
bool AcceptFrequency(std::string_view answer, Real& frequency);                // above 0
bool AcceptPhase(std::string_view answer, Real& phase);                        // any number

}  // namespace vorti
