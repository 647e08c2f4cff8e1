#include "analysis/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vorti::analysis {
namespace {

TEST(NumberTextTest, FormsAsPrintfWritesThem) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {ShortestScientific(50), "5e+01"},
      {ShortestScientific(0.1), "1e-01"},
      {ShortestScientific(-2.4e-7), "-2.4e-07"},
      {ShortestScientific(1.0 / 3), "3.333333333333333e-01"},
      {ShortestScientific(1e20), "1e+20"},
      {ShortestScientific(5e-324), "5e-324"},
      {Significant(14.142135623730951, 12), "14.1421356237"},
      {Significant(7.0710678118654755, 6), "7.07107"},
      {Significant(3000, 12), "3000"},
      {Significant(1e-7, 6), "1e-07"},
      {Significant(-0.0, 6), "0"},
      {Significant(1234567, 6), "1.23457e+06"},
      {Fixed(0.02, 2), "0.02"},
      {Fixed(-120, 0), "-120"},
      {std::to_string(ScientificExponent("5e+01")), "1"},
      {std::to_string(ScientificExponent("-2.4e-07")), "-7"},
      {std::to_string(ScientificExponent("5e-324")), "-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(NumberTextTest, ParsesTheStandardFormOnly) {
  const struct {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"0.25", 0.25},        {"-2.5e3", -2500},    {"1e-07", 1e-7},        {"50", 50},
      {".5", 0.5},           {"", std::nullopt},   {" 1", std::nullopt},   {"1 ", std::nullopt},
      {"+1", std::nullopt},  {"1x", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt},
      {"nan", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDouble(c.text), c.value) << '"' << c.text << '"';
}

// The shortest digits read back as the very double, across the range and the awkward binary fractions.
TEST(NumberTextTest, ShortestDigitsReadBackExactly) {
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 2000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double x = 0;
    std::memcpy(&x, &state, sizeof x);
    if (!std::isfinite(x)) continue;
    const std::string text = ShortestScientific(x);
    EXPECT_EQ(ParseDouble(text), x) << text;
  }
}

uint64_t NextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

std::string Printed(const char* format, int precision, double x) {
  std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, format, precision, x)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, precision, x);
  return text;
}

// Random bits over the whole range, and the doubles where rounding is hardest: exact ties at the digit kept
// (0.125 to two decimals, 2.5 to none), nines that carry into a new digit, the ends of the range.
std::vector<double> AwkwardDoubles() {
  std::vector<double> values = {0.5,
                                1.5,
                                2.5,
                                0.125,
                                0.375,
                                9.5,
                                99.5,
                                999.5,
                                0.995,
                                9.995,
                                1e22,
                                1e23,
                                9007199254740993.0,
                                0.1,
                                1.0 / 3,
                                5e-324,
                                DBL_MIN,
                                DBL_MAX,
                                1e-5,
                                123456.5,
                                0.000123,
                                2e-310,
                                1e15};
  for (int n = 1; n < 64; n += 2)
    for (int k = 1; k <= 12; ++k) values.push_back(std::ldexp(n, -k));
  uint64_t state = 0x243F6A8885A308D3u;
  for (int i = 0; i < 1500; ++i) {
    double x = 0;
    const uint64_t bits = NextRandom(state);
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) values.push_back(x);
    // Numbers of the size that the page shows.
    values.push_back(static_cast<double>(bits % 2000001) / 1000 - 1000);
  }
  const size_t count = values.size();
  for (size_t i = 0; i < count; ++i) values.push_back(-values[i]);
  return values;
}

// Every form against the C library's printf, which rounds the exact binary value to the digits asked for.
TEST(NumberTextTest, FormsMatchPrintfDigitForDigit) {
  for (const double x : AwkwardDoubles()) {
    std::string shortest;
    for (int precision = 0; precision <= 16; ++precision) {
      shortest = Printed("%.*e", precision, x);
      if (std::strtod(shortest.c_str(), nullptr) == x) break;
    }
    ASSERT_EQ(ShortestScientific(x), shortest) << Printed("%.*a", 13, x);
    // Significant writes 0 without its sign.
    for (const int digits : {1, 3, 6, 12, 17})
      ASSERT_EQ(Significant(x, digits), Printed("%.*g", digits, x == 0 ? 0.0 : x));
    if (std::fabs(x) < 1e30) {
      for (const int decimals : {0, 1, 2, 5, 17}) ASSERT_EQ(Fixed(x, decimals), Printed("%.*f", decimals, x));
    }
  }
  EXPECT_EQ(Fixed(DBL_MAX, 0), Printed("%.*f", 0, DBL_MAX));
  EXPECT_EQ(Fixed(-5e-324, 3), "-0.000");
}

// Decimals as strtod reads them, correctly rounded: long digit strings just either side of a halfway point
// between two doubles, the subnormals, the edges of overflow and underflow.
TEST(NumberTextTest, ParsesAsStrtodRounds) {
  std::vector<std::string> texts = {
      "9007199254740993",
      "9007199254740993.0000000000000000000001",
      "9007199254740992.9999999999",
      "2.2250738585072011e-308",
      "2.2250738585072014e-308",
      "4.9406564584124654e-324",
      "2.4703282292062328e-324",
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "0.1",
      "-0.3e-00",
      "123456789012345678901234567890e-20",
      "1.",
      "-.5",
      "1E+2",
      "0000000000000.000000001",
      "1e400",
      "-1e-400",
      // The widest numbers that the conversion works with: as many digits as it keeps, at the least power of
      // ten that it does not take for 0, and far more digits than it keeps.
      "9." + std::string(780, '9') + "e-325",
      "2.4703282292062327" + std::string(700, '9') + "e-324",
      std::string(2000, '7') + "e-1700",
  };
  // The exact decimal of the halfway point between a double and the next (a long double holds it where it has
  // 54 bits or more), the same cut short (below it) and with a digit more (above it).
  if (LDBL_MANT_DIG >= 54) {
    uint64_t state = 0x13198A2E03707344u;
    for (int i = 0; i < 400; ++i) {
      double x = 0;
      // Positive and finite, one in eight subnormal.
      uint64_t bits = NextRandom(state) & 0x7FEFFFFFFFFFFFFFu;
      if (i % 8 == 0) bits &= 0x000FFFFFFFFFFFFFu;
      std::memcpy(&x, &bits, sizeof x);
      const long double halfway = (static_cast<long double>(x) + std::nextafter(x, DBL_MAX)) / 2;
      std::string exact(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*Le", 800, halfway)), '\0');
      std::snprintf(exact.data(), exact.size() + 1, "%.*Le", 800, halfway);
      const size_t e = exact.find('e');
      texts.push_back(exact);
      texts.push_back(exact.substr(0, 26) + exact.substr(e));
      texts.push_back(exact.substr(0, e) + "1" + exact.substr(e));
    }
  }
  for (const std::string& text : texts) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const std::optional<double> value = ParseDouble(text);
    // The standard library's from_chars takes no value out of range; its tests end there.
    if (!std::isnormal(expected) && !value) continue;
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(std::signbit(*value), std::signbit(expected)) << text;
    EXPECT_EQ(*value, expected) << text;
  }
}

}  // namespace
}  // namespace vorti::analysis
