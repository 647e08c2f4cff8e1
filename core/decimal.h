// Decimal to Real, correctly rounded.
#pragma once

#include <string_view>

#include "core/real.h"

namespace vorti {

// The Real nearest to (-1)^negative * digits * 10^scale (ties away from zero), where digits is a string of
// decimal digits (leading zeros allowed, any number of them). A magnitude that rounds below the smallest Real
// gives 0, zero has no sign; one that rounds above the largest: runtime error 205.
// Equal values give equal Reals however they are written, since the result depends on the value alone.
Real DecimalToReal(bool negative, std::string_view digits, int scale);

// The same conversion for callers that must refuse a value rather than end the program: false, and result
// untouched, where DecimalToReal would end with 205.
bool TryDecimalToReal(bool negative, std::string_view digits, int scale, Real& result);

}  // namespace vorti
