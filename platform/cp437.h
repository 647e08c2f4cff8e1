// Code page 437, the character set of the PC's screens, and Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorti {

// The character that code page 437 shows for a byte; the control range 1-31 and 127 as their graphic symbols
// (the PC's screen shows them so), 0 as a blank.
char32_t Cp437ToUnicode(uint8_t byte);
// The byte for a character, if code page 437 has it.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// Whether a key with this byte types a character into a line: all but the control codes 0-31 and DEL (127).
bool IsPrintableCp437(uint8_t byte);
// The byte that a host queues for a character c that a person typed: c's byte in code page 437 where that is
// a printable one. The symbols that code page 437 shows for the control codes are none: typed, they would
// pass for the control keys (the musical note for Enter).
std::optional<uint8_t> PrintableCp437(char32_t c);

// UTF-8 of a code page 437 text.
std::string Cp437ToUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace vorti
