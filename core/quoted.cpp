/*
 * Builds a printable ASCII form of text, byte by byte, cutting before escaping.
 */
#include "core/quoted.h"

namespace vorti {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  // Counts input bytes: 40 control bytes still become 160 characters.
  const std::string_view shown = text.substr(0, kQuotedLimit);
  for (const char c : shown) {
    // Unsigned, so that bytes above 127 cannot give a negative kHex index.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte >= 127) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  if (shown.size() < text.size()) out += "...";
  return out + "\"";
}

}  // namespace vorti
