// UTF-8, as the hosts get it from the person's keyboard (a terminal's bytes, a window's text input, a
// browser's key names, a key script), decoded by RFC 3629's rules: no overlong forms, no surrogates, nothing
// above U+10FFFF. A byte that starts no well-formed character is one bad byte, and decoding goes on at the
// byte after it, so that a bad byte never takes a good character with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorti {

enum class Utf8Result {
  Character,
  BadByte,
  // The bytes end inside a character that is well-formed so far: a stream waits for the rest; in a whole
  // text, the first byte is a bad one.
  CutOff,
};

struct Utf8Decoded {
  Utf8Result Result = Utf8Result::CutOff;
  char32_t Code = 0;  // of the character
  // The bytes taken: the character's; 1 for a bad byte or a cut-off character, 0 for no bytes at all.
  size_t Length = 0;
};

// The character at the head of bytes; no bytes at all are cut off.
Utf8Decoded DecodeUtf8(std::string_view bytes);

}  // namespace vorti
