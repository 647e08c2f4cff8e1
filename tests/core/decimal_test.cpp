#include "core/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vorti {
namespace {

__extension__ typedef unsigned __int128 u128;

// value = m * 2^e, exactly
Real Make(int64_t m, int e) {
  return Real::FromExactDouble(std::ldexp(static_cast<double>(m), e));
}

constexpr int64_t kOne = int64_t{1} << 39;  // 1.0 is kOne * 2^-39

// The exact decimal expansions of a few values that lie on the edges of the Reals.
// 1 + 2^-40, exactly halfway between 1 and the next Real up.
constexpr const char* kTieAboveOne = "10000000000009094947017729282379150390625";  // * 10^-40
// 2^-128, the smallest Real.
constexpr const char* kSmallest =
    "293873587705571876992184134305561419454666389193021880377187926569604314863681793212890625";  // * 10^-128
// (2^41 - 1) * 2^-169, halfway between the largest value under 2^-128 with 40 bits and 2^-128 itself.
constexpr const char* kUnderflowTie =
    "293873587705438238756679524523254392631308815099081120533182674134"
    "70621798907377328084126848206647508732203277759253978729248046875";  // * 10^-169
// (2^40 - 1) * 2^87, the largest Real, and that plus half its last place.
constexpr const char* kLargest = "170141183460314489226776631181521715200";
constexpr const char* kOverflowTie = "170141183460391860479231967448702910464";

// The same decimal with its last digit lowered by one and then a long tail of nines: just below it.
std::string JustBelow(std::string digits, int tail) {
  digits.back() = static_cast<char>(digits.back() - 1);
  return digits + std::string(tail, '9');
}

struct DecimalCase {
  const char* what;
  bool negative;
  std::string digits;
  int scale;
  Real expected;
};

TEST(DecimalTest, RoundsOnceToTheNearestRealTiesAwayFromZero) {
  const DecimalCase cases[] = {
      {"one", false, "1", 0, Real(1)},
      {"tie above one goes up", false, kTieAboveOne, -40, Make(kOne + 1, -39)},
      {"negative tie goes away from zero", true, kTieAboveOne, -40, Make(-(kOne + 1), -39)},
      {"just below the tie goes down", false, JustBelow(kTieAboveOne, 60), -100, Real(1)},
      {"just above the tie goes up", false, std::string(kTieAboveOne) + std::string(80, '0') + "1", -121,
       Make(kOne + 1, -39)},
      {"smallest", false, kSmallest, -128, Real::Smallest()},
      {"tie under the smallest rounds up to it", false, kUnderflowTie, -169, Real::Smallest()},
      {"just under that tie is zero", false, JustBelow(kUnderflowTie, 50), -219, Real()},
      {"negative underflow has no sign", true, JustBelow(kUnderflowTie, 50), -219, Real()},
      {"far below the smallest", false, "1", -40, Real()},
      {"largest", false, kLargest, 0, Real::Largest()},
      {"just under the overflow tie", false, JustBelow(kOverflowTie, 40), -40, Real::Largest()},
      {"negative largest", true, kLargest, 0, -Real::Largest()},
      {"zero with a scale", false, "0000", 90, Real()},
      {"negative zero has no sign", true, "0", 0, Real()},
      {"one third, sixty digits", false, std::string(60, '3'), -60, Real(1) / Real(3)},
      {"one, two hundred digits", false, "1" + std::string(199, '0'), -199, Real(1)},
      {"leading zeros", false, std::string(150, '0') + "25", -2, Make(1, -2)},
  };
  for (const DecimalCase& c : cases) {
    Real r = DecimalToReal(c.negative, c.digits, c.scale);
    EXPECT_EQ(r.ToDouble(), c.expected.ToDouble()) << c.what;
    EXPECT_FALSE(r.IsZero() && std::signbit(r.ToDouble())) << c.what;
  }
}

TEST(DecimalTest, SentinelIsTheRealNearestToItsDecimal) {
  // 100011 / 10 is one correctly rounded division of exact operands: the Real nearest to 10001.1.
  Real nearest = Real(100011) / Real(10);
  EXPECT_EQ(DecimalToReal(false, "100011", -1), nearest);
  EXPECT_EQ(DecimalToReal(false, "000100011000", -4), nearest);
}

TEST(DecimalTest, PowersOfTenAreTheNearestReals) {
  // 10^k = 5^k * 2^k; the 5^k part is rounded to 40 bits here with 128-bit integers.
  u128 five = 1;
  for (int k = 0; k <= 38; ++k, five *= 5) {
    int length = 0;
    while ((five >> length) != 0) ++length;
    int shift = length > 40 ? length - 40 : 0;
    auto m = static_cast<int64_t>(five >> shift);
    if (shift > 0 && ((five >> (shift - 1)) & 1)) ++m;
    EXPECT_EQ(DecimalToReal(false, "1", k), Make(m, k + shift)) << "10^" << k;
  }
  // 10^-k = 5^-k * 2^-k, and 5^-k is one correctly rounded division while 5^k is a 32-bit whole number.
  int64_t power = 1;
  for (int k = 0; k <= 13; ++k, power *= 5)
    EXPECT_EQ(DecimalToReal(false, "1", -k), Real(1) / Real(static_cast<int32_t>(power)) * Make(1, -k))
        << "10^-" << k;
}

TEST(DecimalTest, EqualValuesGiveEqualReals) {
  const Real ninety = Real(90);
  EXPECT_EQ(DecimalToReal(false, "90", 0), ninety);
  EXPECT_EQ(DecimalToReal(false, "9", 1), ninety);
  EXPECT_EQ(DecimalToReal(false, "0090000", -3), ninety);
  EXPECT_EQ(DecimalToReal(false, "9" + std::string(100, '0'), -99), ninety);
}

TEST(DecimalTest, TryRefusesAnOverflowAndKeepsTheResult) {
  Real result = Real(7);
  EXPECT_FALSE(TryDecimalToReal(false, kOverflowTie, 0, result));
  EXPECT_FALSE(TryDecimalToReal(true, "1", 39, result));
  EXPECT_FALSE(TryDecimalToReal(false, "1", 120, result));
  EXPECT_EQ(result, Real(7));
  EXPECT_TRUE(TryDecimalToReal(true, "17", 37, result));
  EXPECT_EQ(result, DecimalToReal(true, "17", 37));
}

TEST(DecimalDeathTest, OverflowIsRuntimeError205) {
  EXPECT_EXIT(DecimalToReal(false, kOverflowTie, 0), testing::ExitedWithCode(205), "");
  EXPECT_EXIT(DecimalToReal(true, "2", 38), testing::ExitedWithCode(205), "");
}

}  // namespace
}  // namespace vorti
