#include "core/decimal.h"

namespace vorti {

Real DecimalToReal(bool negative, std::string_view digits, int scale) {
  // Placeholder until the exact conversion lands.
  long double v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  for (; scale > 0; --scale) v *= 10;
  for (; scale < 0; ++scale) v /= 10;
  return Real::Nearest(negative ? -v : v);
}

}  // namespace vorti
