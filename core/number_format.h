// Numbers to text: every number that the screens show passes through one of these. Only the digits, blank,
// "-", "+", "." and "E" appear; the decimal separator is the point whatever the locale. Fixed working
// storage, nothing allocated.
#pragma once

#include <cstdint>

#include "core/real.h"
#include "core/short_string.h"

namespace vorti {

// x with the given count of decimals (at most 11 act, a negative count acts as 0), right-aligned in width.
ShortString FormatFixed(Real x, int16_t width, int16_t decimals);
// x in exponent form, with width - 6 significant digits (2 to 11), right-aligned in width.
ShortString FormatScientific(Real x, int16_t width);
// n in decimal, right-aligned in width.
ShortString FormatInteger(int32_t n, int16_t width);

}  // namespace vorti
