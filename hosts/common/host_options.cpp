#include "hosts/common/host_options.h"

#include <charconv>
#include <cstdint>

namespace vorti {

std::optional<int> ParseStepsPerSecond(std::string_view value) {
  int rate = 0;
  auto [stop, ec] = std::from_chars(value.data(), value.data() + value.size(), rate);
  if (ec != std::errc() || stop != value.data() + value.size() || rate < 0) return std::nullopt;
  return rate;
}

std::optional<int> ParsePolePairs(std::string_view value) {
  int pairs = 0;
  auto [stop, ec] = std::from_chars(value.data(), value.data() + value.size(), pairs);
  if (ec != std::errc() || stop != value.data() + value.size() || pairs < 1 || pairs > kMaxPolePairs)
    return std::nullopt;
  return pairs;
}

std::optional<double> ParseSlip(std::string_view value) {
  // Digits and one point, read as a whole number over a power of ten: both exact in a double, so the
  // quotient is the double nearest to the decimal, with no locale in the way.
  uint64_t digits = 0, scale = 1;
  int count = 0;
  bool point = false;
  for (const char c : value) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (++count > 15) return std::nullopt;
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      if (point) scale *= 10;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0) return std::nullopt;
  const double slip = static_cast<double>(digits) / static_cast<double>(scale);
  if (slip > 1) return std::nullopt;
  return slip;
}

}  // namespace vorti
