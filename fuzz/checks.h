// The properties that the fuzzers check, one function per target. Each takes any bytes; a broken property
// throws CheckFailure, which the fuzzer reports as a crash (the input saved) and the corpus replay of the
// test suite as a failure of that file. Sanitizer reports end the process in either.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorti::fuzz {

class CheckFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws CheckFailure: what was broken, and the input it was broken on (escaped).
[[noreturn]] void Fail(std::string_view input, const std::string& what);
// Printable ASCII as itself, every other byte as \xHH.
std::string Escaped(std::string_view bytes);

// The answer conversions of the dialog: the bytes as an answer, and a number built from them written in
// several equivalent forms.
void CheckAnswerSyntax(std::span<const uint8_t> input);
// ReadLine: a few bytes set the console's window, cursor and colours; the rest, and an Enter, are keys.
void CheckReadLine(std::span<const uint8_t> input);
// The headless host's key-script parser: the bytes as a script.
void CheckKeyScript(std::span<const uint8_t> input);
// The terminal host's key decoder: the bytes as they come from a terminal.
void CheckTerminalKeys(std::span<const uint8_t> input);

}  // namespace vorti::fuzz
