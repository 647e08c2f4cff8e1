// The hosts' one UTF-8 decoder: a table of well-formed characters at the edges of each length, and of the
// byte sequences that RFC 3629 forbids (overlong forms, surrogates, above U+10FFFF, stray and missing
// continuation bytes), each one bad byte; cut-off characters; and decoding going on at the next byte.
#include "hosts/common/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorti {

// By name, not as bytes; argument-dependent lookup finds it here, beside the type, not in the unnamed
// namespace.
void PrintTo(Utf8Result result, std::ostream* out) {
  constexpr const char* kNames[] = {"Character", "BadByte", "CutOff"};
  *out << kNames[static_cast<int>(result)];
}

namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (!out.empty()) out += ' ';
    out += kDigits[u >> 4];
    out += kDigits[u & 0x0F];
  }
  return out;
}

struct Utf8Case {
  std::string_view Bytes;
  Utf8Result Result;
  char32_t Code;  // of a character
  size_t Length;
};

std::ostream& operator<<(std::ostream& out, const Utf8Case& c) {
  // Also the case's name in the test list, where an empty value would leave only the case's number.
  return out << (c.Bytes.empty() ? "empty" : Hex(c.Bytes));
}

class DecodeUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8Test, DecodesTheHeadOfTheBytes) {
  const Utf8Case& c = GetParam();
  const Utf8Decoded decoded = DecodeUtf8(c.Bytes);
  EXPECT_EQ(decoded.Result, c.Result);
  EXPECT_EQ(decoded.Length, c.Length);
  if (c.Result == Utf8Result::Character) {
    EXPECT_EQ(static_cast<uint32_t>(decoded.Code), static_cast<uint32_t>(c.Code));
  }
}

constexpr Utf8Result kChar = Utf8Result::Character;
constexpr Utf8Result kBad = Utf8Result::BadByte;
constexpr Utf8Result kCut = Utf8Result::CutOff;

INSTANTIATE_TEST_SUITE_P(
    WellFormed, DecodeUtf8Test,
    ::testing::Values(Utf8Case{std::string_view("\0", 1), kChar, 0, 1}, Utf8Case{"A", kChar, 'A', 1},
                      Utf8Case{"\x7F", kChar, 0x7F, 1}, Utf8Case{"\xC2\x80", kChar, 0x80, 2},
                      Utf8Case{"\xC2\xB0x", kChar, 0xB0, 2},  // only the first character
                      Utf8Case{"\xDF\xBF", kChar, 0x7FF, 2}, Utf8Case{"\xE0\xA0\x80", kChar, 0x800, 3},
                      Utf8Case{"\xE2\x82\xAC", kChar, 0x20AC, 3}, Utf8Case{"\xED\x9F\xBF", kChar, 0xD7FF, 3},
                      Utf8Case{"\xEE\x80\x80", kChar, 0xE000, 3}, Utf8Case{"\xEF\xBF\xBF", kChar, 0xFFFF, 3},
                      Utf8Case{"\xF0\x90\x80\x80", kChar, 0x10000, 4},
                      Utf8Case{"\xF0\x9F\x98\x80", kChar, 0x1F600, 4},
                      Utf8Case{"\xF4\x8F\xBF\xBF", kChar, 0x10FFFF, 4}));

INSTANTIATE_TEST_SUITE_P(
    IllFormed, DecodeUtf8Test,
    ::testing::Values(
        // Continuation bytes without a lead, and leads that no character has.
        Utf8Case{"\x80", kBad, 0, 1}, Utf8Case{"\xBF\x80", kBad, 0, 1},
        Utf8Case{"\xF5\x80\x80\x80", kBad, 0, 1}, Utf8Case{"\xF8\x88\x80\x80\x80", kBad, 0, 1},
        Utf8Case{"\xFE", kBad, 0, 1}, Utf8Case{"\xFF", kBad, 0, 1},
        // Overlong forms: "/" in two, three and four bytes, and the largest of each length.
        Utf8Case{"\xC0\xAF", kBad, 0, 1}, Utf8Case{"\xC1\xBF", kBad, 0, 1},
        Utf8Case{"\xE0\x80\xAF", kBad, 0, 1}, Utf8Case{"\xE0\x9F\xBF", kBad, 0, 1},
        Utf8Case{"\xF0\x80\x80\xAF", kBad, 0, 1}, Utf8Case{"\xF0\x8F\xBF\xBF", kBad, 0, 1},
        // Surrogates, and beyond U+10FFFF.
        Utf8Case{"\xED\xA0\x80", kBad, 0, 1}, Utf8Case{"\xED\xBF\xBF", kBad, 0, 1},
        Utf8Case{"\xF4\x90\x80\x80", kBad, 0, 1},
        // A continuation byte missing before the next character.
        Utf8Case{"\xC3(", kBad, 0, 1}, Utf8Case{"\xE2\x82(", kBad, 0, 1},
        Utf8Case{"\xF0\x9F\x98(", kBad, 0, 1}, Utf8Case{"\xE2\xC2\xB0", kBad, 0, 1}));

INSTANTIATE_TEST_SUITE_P(CutOff, DecodeUtf8Test,
                         ::testing::Values(Utf8Case{"", kCut, 0, 0}, Utf8Case{"\xC3", kCut, 0, 1},
                                           Utf8Case{"\xE2\x82", kCut, 0, 1},
                                           Utf8Case{"\xF0\x9F\x98", kCut, 0, 1},
                                           // Only a cut-off that could still become a character.
                                           Utf8Case{"\xE0\x80", kBad, 0, 1},
                                           Utf8Case{"\xF4\x90", kBad, 0, 1}));

// Decoding a whole text, each bad byte taken alone: no good character is lost after a bad one.
TEST(DecodeUtf8TextTest, GoesOnAtTheByteAfterABadOne) {
  std::string_view text = "a\xE2\x82(\xC3\xA9\xFF\xF0\x9F\x98\x80\xED\xA0\x80z\xC3";
  std::vector<char32_t> got;
  constexpr char32_t kBadMark = 0xFFFD;
  while (!text.empty()) {
    const Utf8Decoded decoded = DecodeUtf8(text);
    got.push_back(decoded.Result == Utf8Result::Character ? decoded.Code : kBadMark);
    text.remove_prefix(decoded.Length);
  }
  const std::vector<char32_t> expected = {'a',     kBadMark, kBadMark, '(',      0xE9, kBadMark,
                                          0x1F600, kBadMark, kBadMark, kBadMark, U'z', kBadMark};
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace vorti
