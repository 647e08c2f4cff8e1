/*
 * Reports a broken property as an exception whose message quotes the input in printable form.
 */
#include <cstdio>

#include "fuzz/checks.h"

namespace vorti::fuzz {

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // A backslash becomes \x5C, so input text that merely looks like an escape stays
    // distinguishable.
    if (byte >= 32 && byte < 127 && byte != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

void Fail(std::string_view input, const std::string& what) {
  throw CheckFailure(what + " (input \"" + Escaped(input) + "\")");
}

}  // namespace vorti::fuzz
