// What a person typed or named (an option's value, a stray word, a file name), as a message shows it: on one
// line, never a byte that a terminal would take for a command, and short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorti {

// The most of a value that a message shows: a 130 KB value is refused in a line, not a screenful.
inline constexpr size_t kQuotedLimit = 40;

// text in double quotes: a quote or a backslash after a backslash, control and non-ASCII bytes as \xNN
// (ESC, CR and BEL reach the terminal as four characters each), and after kQuotedLimit bytes "..." instead of
// the rest.
std::string Quoted(std::string_view text);

}  // namespace vorti
