#include "analysis/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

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

}  // namespace
}  // namespace vorti::analysis
