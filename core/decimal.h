// Decimal to Real, correctly rounded.
#pragma once

#include <string_view>

#include "core/real.h"

namespace vorti {

// The Real nearest to (-1)^negative * digits * 10^scale (ties away from zero), where digits is a string of
// decimal digits (leading zeros allowed, at most 76 of them) and scale lies in -120..120. A magnitude below
// the smallest Real gives 0, zero has no sign; above the largest: runtime error 205.
// Equal values give equal Reals however they are written, since the result depends on the value alone.
Real DecimalToReal(bool negative, std::string_view digits, int scale);

}  // namespace vorti
