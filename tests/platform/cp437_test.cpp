// Which characters that a person types go into the keyboard queue, as which code page 437 byte: the
// printable ones of code page 437, and not the symbols that it shows for the control codes.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorti {
namespace {

TEST(Cp437Test, PrintableBytesAreAllButTheControlCodesAndDel) {
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(IsPrintableCp437(static_cast<uint8_t>(byte)), byte >= 0x20 && byte != 0x7F) << byte;
}

TEST(Cp437Test, TypedCharactersAreTheirPrintableByte) {
  struct Case {
    char32_t Typed;
    std::optional<uint8_t> Byte;
  };
  const Case cases[] = {
      {U' ', 0x20},
      {U'a', 'a'},
      {U'~', 0x7E},
      {U'\u00C7', 0x80},
      {U'\u00E4', 0x84},
      {U'\u2591', 0xB0},
      {U'\u00B0', 0xF8},
      {U'\u00A0', 0xFF},
      // Control codes, and the symbols shown for them: ☺ (1), ♪ (13, Enter), ← (27, Esc), ⌂ (127).
      {0x00, std::nullopt},
      {U'\t', std::nullopt},
      {U'\r', std::nullopt},
      {0x1B, std::nullopt},
      {0x7F, std::nullopt},
      {U'\u263A', std::nullopt},
      {U'\u266A', std::nullopt},
      {U'\u2190', std::nullopt},
      {U'\u2302', std::nullopt},
      // Not in code page 437.
      {U'\u20AC', std::nullopt},
      {U'\U0001F600', std::nullopt},
      {0x10FFFF, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableCp437(c.Typed), c.Byte) << "U+" << std::hex << +c.Typed;
}

}  // namespace
}  // namespace vorti
