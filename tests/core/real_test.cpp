#include "core/real.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>

namespace vorti {
namespace {

// value = m * 2^e, exactly
Real Make(int64_t m, int e) {
  return Real::FromExactDouble(std::ldexp(static_cast<double>(m), e));
}

constexpr int64_t kOne = int64_t{1} << 39;  // 1.0 is kOne * 2^-39

TEST(RealTest, RangeLimits) {
  EXPECT_EQ(Real::Largest().ToDouble(), std::ldexp(2.0 - std::ldexp(1.0, -39), 126));
  EXPECT_NEAR(Real::Largest().ToDouble(), 1.7014118346e38, 1e28);
  EXPECT_EQ(Real::Smallest().ToDouble(), std::ldexp(1.0, -128));
  EXPECT_EQ(Real::Largest().Significand(), (uint64_t{1} << 40) - 1);
  EXPECT_EQ(Real(1).Significand(), uint64_t{1} << 39);
  EXPECT_EQ(Real(1).Exponent(), -39);
  EXPECT_EQ(Real(1).BinaryExponent(), 1);
  EXPECT_EQ(Real(6).BinaryExponent(), 3);
}

// Each operation rounds its exact result once, to nearest, ties away from zero.
struct RoundingCase {
  const char* what;
  Real a, b;
  char op;
  Real expected;
};

void PrintTo(const RoundingCase& c, std::ostream* out) {
  *out << c.what;
}

class RealRoundingTest : public testing::TestWithParam<RoundingCase> {};

TEST_P(RealRoundingTest, RoundsOnceFromTheExactResult) {
  const RoundingCase& c = GetParam();
  Real r;
  switch (c.op) {
    case '+':
      r = c.a + c.b;
      break;
    case '-':
      r = c.a - c.b;
      break;
    case '*':
      r = c.a * c.b;
      break;
    case '/':
      r = c.a / c.b;
      break;
  }
  EXPECT_EQ(r.ToDouble(), c.expected.ToDouble()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealRoundingTest,
    testing::Values(
        // 1 + 2^-40 lies exactly halfway between 1 and 1 + 2^-39: away from zero.
        RoundingCase{"tie up", Real(1), Make(1, -40), '+', Make(kOne + 1, -39)},
        RoundingCase{"tie, negative", Real(-1), Make(-1, -40), '+', Make(-(kOne + 1), -39)},
        RoundingCase{"below half", Real(1), Make(1, -41), '+', Real(1)},
        // 1 + 2^-40 - 2^-80: the nearest double is the halfway point itself, yet the sum is below it.
        RoundingCase{"just below half", Real(1), Make((int64_t{1} << 40) - 1, -80), '+', Real(1)},
        RoundingCase{"just below half, negative", Real(-1), Make(-((int64_t{1} << 40) - 1), -80), '+',
                     Real(-1)},
        RoundingCase{"just below half, subtracted", Real(1), Make(-((int64_t{1} << 40) - 1), -80), '-',
                     Real(1)},
        // 1 + 2^-40 + 2^-80: a double intermediate would lose the 2^-80 first and still tie; here it is
        // above.
        RoundingCase{"just above half", Make(kOne + 1, -39), Make(-((int64_t{1} << 40) - 1), -80), '+',
                     Make(kOne + 1, -39)},
        // Subtraction across a power of two: 1 - 2^-41 is below half of the finer last place under 1.
        RoundingCase{"below a power of two", Real(1), Make(1, -42), '-', Real(1)},
        RoundingCase{"cancellation is exact", Make(kOne + 3, -39), Real(1), '-', Make(3, -39)},
        RoundingCase{"far apart", Real(1), Make(1, -200), '+', Real(1)},
        // (1 + 2^-39)^2 = 1 + 2^-38 + 2^-78: the last term is far below half and is dropped.
        RoundingCase{"square", Make(kOne + 1, -39), Make(kOne + 1, -39), '*', Make(kOne + 2, -39)},
        // (1 + 2^-20)^2 = 1 + 2^-19 + 2^-40: exactly halfway, away from zero.
        RoundingCase{"product tie", Make(kOne + (1 << 19), -39), Make(kOne + (1 << 19), -39), '*',
                     Make(kOne + (1 << 20) + 1, -39)},
        // (1 + 2^-20 + 2^-39)(1 + 2^-20 - 2^-39) = 1 + 2^-19 + 2^-40 - 2^-78: a double would tie, the
        // product is below half.
        RoundingCase{"product just below half", Make(kOne + (1 << 19) + 1, -39),
                     Make(kOne + (1 << 19) - 1, -39), '*', Make(kOne + (1 << 20), -39)},
        RoundingCase{"one third", Real(1), Real(3), '/', Make(0xAAAAAAAAAB, -41)},
        RoundingCase{"two thirds", Real(2), Real(3), '/', Make(0xAAAAAAAAAB, -40)},
        RoundingCase{"minus two thirds", Real(-2), Real(3), '/', Make(-0xAAAAAAAAAB, -40)},
        RoundingCase{"exact quotient", Real(10), Real(4), '/', Make(5, -1)},
        RoundingCase{"underflow to zero", Real::Smallest(), Real(4), '/', Real()},
        RoundingCase{"smallest survives", Real::Smallest(), Real(1), '*', Real::Smallest()},
        // 7 * 2^-128 times the Real nearest 1/7 is 2^-128 * (1 - 2^-42): below the smallest, but it rounds
        // up.
        RoundingCase{"rounds up to smallest", Make(7, -128), Make(0x9249249249, -42), '*', Real::Smallest()},
        RoundingCase{"underflows below", Make(1, -128), Make(0x9249249249, -42), '*', Real()},
        RoundingCase{"zero operand", Real(), Real(5), '*', Real()},
        RoundingCase{"x - x", Real(7), Real(7), '-', Real()}),
    [](const testing::TestParamInfo<RoundingCase>& p) {
      std::string name;
      for (const char* c = p.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

__extension__ typedef unsigned __int128 u128;

// An exact check of a result: the operands' significands as integers, the exact result compared with the
// points halfway to the result's neighbours. Ties go away from zero, so the result's interval holds its lower
// halfway point (in magnitude) and not its upper one.
struct Exact {
  bool negative;
  u128 num, den;  // |result| = num / den * 2^exp
  int exp;
};

Exact ExactResult(Real a, Real b, char op) {
  const auto ma = static_cast<u128>(a.Significand()), mb = static_cast<u128>(b.Significand());
  switch (op) {
    case '*':
      return {a.IsNegative() != b.IsNegative(), ma * mb, 1, a.Exponent() + b.Exponent()};
    case '/':
      return {a.IsNegative() != b.IsNegative(), ma, mb, a.Exponent() - b.Exponent()};
    default: {  // '+', exponents at most 60 apart
      const int e = std::min(a.Exponent(), b.Exponent());
      const u128 sa = ma << (a.Exponent() - e), sb = mb << (b.Exponent() - e);
      if (a.IsNegative() == b.IsNegative()) return {a.IsNegative(), sa + sb, 1, e};
      return sa >= sb ? Exact{a.IsNegative(), sa - sb, 1, e} : Exact{b.IsNegative(), sb - sa, 1, e};
    }
  }
}

// Whether num / den * 2^exp >= m * 2^e, all within 127 bits.
bool AtLeast(const Exact& x, u128 m, int e) {
  const int shift = x.exp - e;
  if (shift >= 0) return (x.num << shift) >= m * x.den;
  return x.num >= (m * x.den) << -shift;
}

// Whether r is the Real nearest to the exact result, ties away from zero.
testing::AssertionResult IsNearest(const Exact& x, Real r) {
  if (x.num == 0 || r.IsZero()) {
    // Zero for an exact zero, and for a result below the smallest Real's lower halfway point.
    if (x.num == 0 && r.IsZero()) return testing::AssertionSuccess();
    if (r.IsZero() && !AtLeast(x, (uint64_t{1} << 41) - 1, -169)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "zero against a non-zero result, or the reverse";
  }
  if (r.IsNegative() != x.negative) return testing::AssertionFailure() << "wrong sign";
  const u128 m = r.Significand();
  const int e = r.Exponent();
  const bool low = m == (uint64_t{1} << 39);  // the neighbour below is in the finer binade
  const bool above_lower = low ? AtLeast(x, 4 * m - 1, e - 2) : AtLeast(x, 2 * m - 1, e - 1);
  const bool below_upper = !AtLeast(x, 2 * m + 1, e - 1);
  if (above_lower && below_upper) return testing::AssertionSuccess();
  return testing::AssertionFailure() << (above_lower ? "above" : "below") << " the halfway point";
}

// Operands of every kind: random significands, and ones of few bits, whose sums and products fall on and
// next to the halfway points between Reals.
TEST(RealTest, OperationsMatchTheExactResult) {
  std::mt19937_64 random(20240611);
  auto operand = [&random]() {
    uint64_t m = (uint64_t{1} << 39) | (random() & ((uint64_t{1} << 39) - 1));
    switch (random() % 4) {
      case 0:  // a few bits at the top, a few at the bottom
        m &= ~((uint64_t{1} << 39) - 1) | 0xFF | (uint64_t{0xFF} << 30);
        break;
      case 1:  // a run of ones below the top
        m |= ((uint64_t{1} << 39) - 1) & ~((uint64_t{1} << (random() % 39)) - 1);
        break;
      default:
        break;
    }
    const int e = static_cast<int>(random() % 41) - 60;
    const int64_t signed_m = random() % 2 ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
    return Make(signed_m, e);
  };
  int failures = 0;
  for (int i = 0; i < 300000 && failures < 10; ++i) {
    const Real a = operand(), b = operand();
    const struct {
      char op;
      Real r;
    } results[] = {{'+', a + b}, {'*', a * b}, {'/', a / b}};
    for (const auto& [op, r] : results) {
      const testing::AssertionResult ok = IsNearest(ExactResult(a, b, op), r);
      if (!ok) {
        ADD_FAILURE() << a.ToDouble() << ' ' << op << ' ' << b.ToDouble() << " gave " << r.ToDouble() << ": "
                      << ok.message();
        ++failures;
      }
    }
    EXPECT_EQ((a - b).ToDouble(), (a + -b).ToDouble());
  }
}

TEST(RealTest, ZeroHasNoSign) {
  Real z = Real(-3) * Real();
  EXPECT_FALSE(z.IsNegative());
  EXPECT_FALSE((-Real()).IsNegative());
  EXPECT_FALSE((Real(-1) / Real(4) * Real::Smallest() * Real::Smallest()).IsNegative());
  EXPECT_EQ(std::signbit(z.ToDouble()), false);
}

TEST(RealTest, NearestRoundsOnceTiesAwayFromZero) {
  EXPECT_EQ(Real::Nearest(1.0L + std::ldexp(1.0L, -40)).ToDouble(), Make(kOne + 1, -39).ToDouble());
  EXPECT_EQ(Real::Nearest(-1.0L - std::ldexp(1.0L, -40)).ToDouble(), Make(-(kOne + 1), -39).ToDouble());
  EXPECT_EQ(Real::Nearest(1.0L + std::ldexp(1.0L, -41)).ToDouble(), 1.0);
  EXPECT_EQ(Real::Nearest(std::ldexp(1.0L, -129)).ToDouble(), 0.0);
  // 1 + 2^-40 +- 2^-60: the nearest double is the halfway point; the long double is not.
  EXPECT_EQ(Real::Nearest(1.0L + std::ldexp(1.0L, -40) + std::ldexp(1.0L, -60)).ToDouble(),
            Make(kOne + 1, -39).ToDouble());
  EXPECT_EQ(Real::Nearest(1.0L + std::ldexp(1.0L, -40) - std::ldexp(1.0L, -60)).ToDouble(), 1.0);
  EXPECT_EQ(Real::Nearest(-1.0L - std::ldexp(1.0L, -40) + std::ldexp(1.0L, -60)).ToDouble(), -1.0);
}

// Each function is the long double function's value rounded once to a Real, however it gets there; the
// arguments cover the sine's reduced range and the whole of the others', and land next to halfway points.
TEST(RealTest, ElementaryFunctionsAreTheLongDoubleOnesRounded) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> quarter_turn(0.0, 1.5707963267948966);
  std::uniform_int_distribution<int> exponent(-128, 126);
  for (int i = 0; i < 200000; ++i) {
    const Real x = Real::Nearest(quarter_turn(random));
    ASSERT_EQ(Sin(x), Real::Nearest(std::sin(static_cast<long double>(x.ToDouble())))) << x.ToDouble();
    const Real y =
        Real::Nearest(std::ldexp(static_cast<long double>(quarter_turn(random)), exponent(random)));
    ASSERT_EQ(ArcTan(y), Real::Nearest(std::atan(static_cast<long double>(y.ToDouble())))) << y.ToDouble();
    ASSERT_EQ(ArcTan(-y), -ArcTan(y)) << y.ToDouble();
    ASSERT_EQ(Sqrt(y), Real::Nearest(std::sqrt(static_cast<long double>(y.ToDouble())))) << y.ToDouble();
  }
}

TEST(RealTest, ConstantsAreTheNearestReals) {
  // pi = 3.14159265358979323846...; the neighbours of the Real nearest to it are farther away.
  const long double pi = 3.14159265358979323846264338327950288L;
  const struct {
    Real value;
    long double exact;
  } constants[] = {{Pi(), pi}, {TwoPi(), 2 * pi}, {HalfPi(), pi / 2}, {ThreeHalvesPi(), 3 * pi / 2}};
  for (const auto& c : constants) {
    long double ulp = std::ldexp(1.0L, c.value.Exponent());
    EXPECT_LE(std::fabs(c.value.ToDouble() - c.exact), ulp / 2);
  }
  EXPECT_EQ(TwoPi(), Pi() * Real(2));
  EXPECT_EQ(HalfPi(), Pi() / Real(2));
}

TEST(RealTest, ConversionsToWholeNumbers) {
  const struct {
    Real x;
    int32_t round;
    double trunc, frac;
  } cases[] = {
      {Make(1, -1), 1, 0, 0.5},
      {Make(-1, -1), -1, 0, -0.5},
      {Make(3, -3), 0, 0, 0.375},
      {Make(5, -1), 3, 2, 0.5},
      {Make(-5, -1), -3, -2, -0.5},
      {Real(7), 7, 7, 0},
      {Real(2147483647), 2147483647, 2147483647, 0},
      {Real(-2147483647 - 1), -2147483647 - 1, -2147483648.0, 0},
      // Just under a half, with and without bits far below it, and the last halves inside the range.
      {Make((int64_t{1} << 40) - 1, -41), 0, 0, 0.5 - std::ldexp(1.0, -41)},
      {Make(-((int64_t{1} << 40) - 1), -41), 0, 0, -(0.5 - std::ldexp(1.0, -41))},
      {Make(1, -100), 0, 0, std::ldexp(1.0, -100)},
      {Make(4294967293, -1), 2147483647, 2147483646, 0.5},
      {Make(-4294967295, -1), -2147483647 - 1, -2147483647, -0.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << c.x.ToDouble();
    EXPECT_EQ(Trunc(c.x).ToDouble(), c.trunc) << c.x.ToDouble();
    EXPECT_EQ(Frac(c.x).ToDouble(), c.frac) << c.x.ToDouble();
  }
}

// The sine's foldings make the zeros that the field model counts on exact.
TEST(RealTest, FoldedSineHasExactZeros) {
  auto deg_to_rad = [](int a) { return (Real(a) * Pi()) / Real(180); };
  EXPECT_EQ(Sin(deg_to_rad(0)), Real());
  EXPECT_EQ(Sin(deg_to_rad(180)), Real());
  EXPECT_EQ(Sin(deg_to_rad(-180)), Real());
  EXPECT_EQ(Sin(deg_to_rad(360)), Real());
  EXPECT_EQ(Cos(deg_to_rad(90)), Real());
  EXPECT_EQ(Cos(deg_to_rad(-90)), Real());
  EXPECT_EQ(Sin(deg_to_rad(90)), Real(1));
  EXPECT_EQ(Sin(deg_to_rad(-90)), Real(-1));
  EXPECT_EQ(Cos(deg_to_rad(0)), Real(1));
  EXPECT_EQ(Cos(deg_to_rad(180)), Real(-1));
}

TEST(RealTest, ElementaryFunctionsAreAccurate) {
  for (double x : {0.1, 0.5, 1.0, 2.0, 3.0, 4.0, 5.5, 6.0, 7.5, -0.7, -3.3, 100.0, 12345.678}) {
    Real r = Real::Nearest(x);
    double tolerance = 4e-12 * std::max(1.0, std::fabs(x));  // the folding loses what x / 2pi rounds away
    EXPECT_NEAR(Sin(r).ToDouble(), std::sin(r.ToDouble()), tolerance) << x;
    EXPECT_NEAR(Cos(r).ToDouble(), std::cos(r.ToDouble()), tolerance) << x;
    EXPECT_NEAR(ArcTan(r).ToDouble(), std::atan(r.ToDouble()), 1e-12) << x;
  }
  EXPECT_EQ(Sqrt(Real(144)), Real(12));
  EXPECT_EQ(Sqrt(Real(2)), Real::Nearest(1.41421356237309504880L));
  EXPECT_EQ(Sqrt(Real()), Real());
}

// The faults end the process with their runtime error and message.
TEST(RealDeathTest, FaultsEndTheProcessWithTheirRuntimeError) {
  EXPECT_EXIT(Real::Largest() * Real(2), testing::ExitedWithCode(205),
              "");  // the message goes to standard output, checked by the end-to-end tests
  EXPECT_EXIT(Real::Largest() + Real::Largest(), testing::ExitedWithCode(205), "");
  EXPECT_EXIT(Real(1) / Real(), testing::ExitedWithCode(200), "");
  EXPECT_EXIT(Round(Real(2147483647) + Real(1)), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(Round(Real::Nearest(-2147483648.5L)), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(Round(Real::Nearest(2147483647.5L)), testing::ExitedWithCode(207), "");
  // Largest + (2^88 - 2^48) = 2^127 + 2^87 - 2^48: halfway in double, below half exactly, and 2^127 is
  // beyond the Reals.
  EXPECT_EXIT(Real::Largest() + Make((int64_t{1} << 40) - 1, 48), testing::ExitedWithCode(205), "");
  EXPECT_EXIT(Real::Nearest(1e39L), testing::ExitedWithCode(205), "");
}

// Within a catcher the same faults leave their code and a stand-in, and the program runs on.
TEST(RealTest, ACatcherKeepsTheFirstFaultAndItsStandIn) {
  const struct {
    const char* name;
    std::function<double()> fault;
    int code;
    double stand_in;
  } cases[] = {
      {"overflow of a product", [] { return (Real::Largest() * Real(-2)).ToDouble(); }, 205,
       -Real::Largest().ToDouble()},
      {"overflow of a sum", [] { return (Real::Largest() + Real::Largest()).ToDouble(); }, 205,
       Real::Largest().ToDouble()},
      {"overflow of a conversion", [] { return Real::Nearest(1e39L).ToDouble(); }, 205,
       Real::Largest().ToDouble()},
      {"division by zero", [] { return (Real(1) / Real()).ToDouble(); }, 200, 0},
      {"rounding beyond 32 bits", [] { return static_cast<double>(Round(Real(2147483647) + Real(1))); }, 207,
       0},
      {"root of a negative number", [] { return Sqrt(Real(-1)).ToDouble(); }, 207, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatchRealFaults caught;
    EXPECT_EQ(c.fault(), c.stand_in);
    EXPECT_EQ((Real(1) / Real()).ToDouble(), 0);  // a later fault changes nothing
    EXPECT_EQ(caught.Code(), c.code);
  }

  // The innermost catcher takes the fault; the outer one sees only its own.
  CatchRealFaults outer;
  {
    CatchRealFaults inner;
    Real(1) / Real();
    EXPECT_EQ(inner.Code(), 200);
  }
  EXPECT_EQ(outer.Code(), 0);
  EXPECT_EQ(Real(3) * Real(4), Real(12));
  EXPECT_EQ(outer.Code(), 0);
}

TEST(RealDeathTest, FaultsEndTheProcessAgainOnceTheCatcherIsGone) {
  { CatchRealFaults caught; }
  EXPECT_EXIT(Real::Largest() * Real(2), testing::ExitedWithCode(205), "");
}

}  // namespace
}  // namespace vorti
