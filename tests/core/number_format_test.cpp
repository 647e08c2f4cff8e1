#include "core/number_format.h"

#include <gtest/gtest.h>

#include <string>

#include "core/decimal.h"

namespace vorti {
namespace {

// The Real nearest to a decimal written as "[-]digits[.digits][e[-]digits]".
Real Dec(std::string_view text) {
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::string digits;
  int scale = 0;
  bool after_point = false;
  size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      after_point = true;
      continue;
    }
    digits += text[i];
    if (after_point) --scale;
  }
  if (i < text.size()) scale += std::stoi(std::string(text.substr(i + 1)));
  return DecimalToReal(negative, digits, scale);
}

enum class Kind { kFixed, kScientific, kInteger };

struct FormatCase {
  Kind kind;
  Real x;
  int32_t n;  // FormatInteger's argument
  int16_t width;
  int16_t decimals;
  std::string text;
};

FormatCase Fixed(Real x, int16_t width, int16_t decimals, std::string text) {
  return {Kind::kFixed, x, 0, width, decimals, std::move(text)};
}
FormatCase Scientific(Real x, int16_t width, std::string text) {
  return {Kind::kScientific, x, 0, width, 0, std::move(text)};
}
FormatCase Integer(int32_t n, int16_t width, std::string text) {
  return {Kind::kInteger, Real(), n, width, 0, std::move(text)};
}

ShortString Format(const FormatCase& c) {
  switch (c.kind) {
    case Kind::kFixed:
      return FormatFixed(c.x, c.width, c.decimals);
    case Kind::kScientific:
      return FormatScientific(c.x, c.width);
    case Kind::kInteger:
      return FormatInteger(c.n, c.width);
  }
  return {};
}

std::string Describe(const FormatCase& c) {
  switch (c.kind) {
    case Kind::kFixed:
      return "FormatFixed(" + std::to_string(c.x.ToDouble()) + ", " + std::to_string(c.width) + ", " +
             std::to_string(c.decimals) + ")";
    case Kind::kScientific:
      return "FormatScientific(" + std::to_string(c.x.ToDouble()) + ", " + std::to_string(c.width) + ")";
    case Kind::kInteger:
      return "FormatInteger(" + std::to_string(c.n) + ", " + std::to_string(c.width) + ")";
  }
  return {};
}

TEST(NumberFormatTest, EveryCallGivesItsText) {
  const FormatCase cases[] = {
      // The caption fields of the field maximum and the frequency.
      Fixed(Real(), 4, 1, " 0.0"), Fixed(Dec("0.05"), 4, 1, " 0.1"), Fixed(Dec("0.25"), 4, 1, " 0.3"),
      Fixed(Dec("0.96"), 4, 1, " 1.0"), Fixed(Dec("9.96"), 4, 1, "10.0"), Fixed(Real(50), 4, 1, "50.0"),
      Fixed(Real(100), 4, 1, "100.0"), Fixed(Dec("999.96"), 4, 1, "1000.0"),
      Fixed(Dec("1234.5"), 4, 1, "1234.5"), Fixed(Dec("12345.67"), 4, 1, "12345.7"),
      Fixed(Dec("10000000000"), 4, 1, "10000000000.0"),
      Fixed(Dec("123456789012345.6"), 4, 1, "123456789010000.0"),
      Fixed(Dec("1.7e38"), 4, 1, "170000000000000000000000000000000000000.0"),
      Fixed(Dec("-0.00025"), 4, 1, "-0.0"), Fixed(Dec("-0.04"), 4, 1, "-0.0"),
      Fixed(Dec("-0.05"), 4, 1, "-0.1"), Fixed(Dec("-12.34"), 4, 1, "-12.3"),
      // The caption field of the initial argument.
      Fixed(Real(), 5, 1, "  0.0"), Fixed(Real(45), 5, 1, " 45.0"), Fixed(Real(-90), 5, 1, "-90.0"),
      Fixed(Dec("359.9"), 5, 1, "359.9"), Fixed(Dec("-0.04"), 5, 1, " -0.0"),
      Fixed(Dec("-1234.5"), 5, 1, "-1234.5"),
      // The readouts.
      Scientific(Real(), 9, " 0.00E+00"), Scientific(Dec("0.0002"), 9, " 2.00E-04"),
      Scientific(Dec("-0.00025"), 9, "-2.50E-04"), Scientific(Dec("0.0099996"), 9, " 1.00E-02"),
      Scientific(Dec("0.05"), 9, " 5.00E-02"), Scientific(Dec("-0.5"), 9, "-5.00E-01"),
      Scientific(Real(1), 9, " 1.00E+00"), Scientific(Dec("9.994"), 9, " 9.99E+00"),
      Scientific(Dec("9.996"), 9, " 1.00E+01"), Scientific(Real(-45), 9, "-4.50E+01"),
      Scientific(Real(150), 9, " 1.50E+02"), Scientific(Real(270), 9, " 2.70E+02"),
      Scientific(Dec("1234.5"), 9, " 1.23E+03"), Scientific(Dec("1e-30"), 9, " 1.00E-30"),
      Scientific(Dec("1.7e38"), 9, " 1.70E+38"),
      // The scaled value lands exactly on the halfway point, which rounds up.
      Scientific(Dec("0.08125"), 9, " 8.13E-02"), Fixed(Dec("0.35"), 0, 1, "0.4"),
      // Other widths: the count of significant digits follows from the width, between 2 and 11.
      Scientific(Real(5), 0, " 5.0E+00"), Scientific(Real(5), 7, " 5.0E+00"),
      Scientific(Real(5), 8, " 5.0E+00"), Scientific(Real(5), 10, " 5.000E+00"),
      Scientific(Real(5), 17, " 5.0000000000E+00"), Scientific(Real(5), 20, "    5.0000000000E+00"),
      Scientific(Dec("-1234.5"), 8, "-1.2E+03"), Scientific(Dec("-1234.5"), 12, "-1.23450E+03"),
      // The ends of the Reals keep two exponent digits.
      Scientific(Real::Smallest(), 9, " 2.94E-39"), Scientific(-Real::Largest(), 9, "-1.70E+38"),
      Scientific(Dec("9.9999e-39"), 8, " 1.0E-38"),
      // Other counts of decimals.
      Fixed(Dec("2.5"), 0, 0, "3"), Fixed(Dec("0.4"), 0, 0, "0"), Fixed(Dec("-0.4"), 0, 0, "-0"),
      Fixed(Dec("1234.5"), 0, 0, "1235"), Fixed(Dec("123.456"), 0, 2, "123.46"),
      Fixed(Dec("0.00051"), 0, 3, "0.001"), Fixed(Dec("0.000123"), 0, 3, "0.000"),
      Fixed(Dec("0.123456789012345"), 0, 15, "0.12345678901"),
      Fixed(Dec("1234567.891234567"), 0, 8, "1234567.89120000"), Fixed(Dec("0.6"), 0, 0, "1"),
      // 99.5 is a Real, but 99.5 / 100 rounds below 0.995: the scaling, not the exact value, meets the digit.
      Fixed(Dec("99.5"), 0, 0, "99"), Fixed(Real::Largest(), 0, 0, "170141183460000000000000000000000000000"),
      Fixed(Real::Smallest(), 0, 11, "0.00000000000"),
      Fixed(Dec("2.5"), 0, -3, "3"),  // a negative count acts as 0
      // Whole numbers.
      Integer(3, 0, "3"), Integer(0, 0, "0"), Integer(-12, 0, "-12"), Integer(7, 4, "   7"),
      Integer(-2147483647 - 1, 0, "-2147483648"), Integer(2147483647, 11, " 2147483647"),
      Integer(12345, 3, "12345"),                                         // never cut to the width
      Integer(5, -7, "5"), Integer(5, 300, std::string(254, ' ') + "5"),  // a width above 255 acts as 255
  };
  for (const FormatCase& c : cases) EXPECT_EQ(Format(c).view(), c.text) << Describe(c);
}

std::string ExponentText(int e) {
  std::string digits = std::to_string(e < 0 ? -e : e);
  return (e < 0 ? "E-" : "E+") + std::string(digits.size() < 2 ? "0" : "") + digits;
}

// The estimate of the decimal exponent and its correction hold over the whole range of the Reals.
TEST(NumberFormatTest, ScientificFindsTheExponentAcrossTheRange) {
  for (int k = -38; k <= 38; ++k) {
    EXPECT_EQ(FormatScientific(DecimalToReal(false, "1", k), 17).view(), " 1.0000000000" + ExponentText(k));
    if (k == 38) continue;  // 4.5e38 and 9.9999e38 are beyond the Reals
    EXPECT_EQ(FormatScientific(DecimalToReal(true, "45", k - 1), 17).view(),
              "-4.5000000000" + ExponentText(k));
    EXPECT_EQ(FormatScientific(DecimalToReal(false, "99999", k - 4), 9).view(),
              " 1.00" + ExponentText(k + 1));
  }
}

}  // namespace
}  // namespace vorti
