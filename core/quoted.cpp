#include "core/quoted.h"

#include <cstdio>

namespace vorti {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  const std::string_view shown = text.substr(0, kQuotedLimit);
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  if (shown.size() < text.size()) out += "...";
  return out + "\"";
}

}  // namespace vorti
