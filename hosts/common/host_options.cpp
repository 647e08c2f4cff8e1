#include "hosts/common/host_options.h"

#include <charconv>

namespace vorti {

std::optional<int> ParseStepsPerSecond(std::string_view value) {
  int rate = 0;
  auto [stop, ec] = std::from_chars(value.data(), value.data() + value.size(), rate);
  if (ec != std::errc() || stop != value.data() + value.size() || rate < 0) return std::nullopt;
  return rate;
}

}  // namespace vorti
