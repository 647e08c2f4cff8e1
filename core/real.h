// Real: the program's floating-point number.
//
// A binary floating-point value with a 40-bit significand (hidden bit included) and an 8-bit exponent:
// magnitudes from 2^-128 to (2 - 2^-39) * 2^126, and zero, which has no sign. Every +, -, *, / is rounded
// once from its exact result to nearest, ties away from zero. A result smaller in magnitude than 2^-128
// becomes 0; a result larger than the largest magnitude ends the program with runtime error 205, a division
// by zero with 200.
//
// Every Real is exactly representable as a double, so the value is kept as one. An operation takes the double
// nearest to its exact result and rounds that to a Real, which is the single rounding of the exact result
// unless that double lies halfway between two Reals; there the integer significands decide.
//
// Code beside the program that runs the program's arithmetic to learn where it would stop (and must not stop
// itself) does so within a CatchRealFaults.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>

namespace vorti {

class Real {
 public:
  constexpr Real() = default;  // zero
  // Whole numbers up to 32 bits are exact.
  explicit Real(int32_t n) : value_(static_cast<double>(n)) {}

  // The Real nearest to x (ties away from zero); ends the program with 205 when it is beyond the range.
  static Real Nearest(long double x);
  // The double must already be a Real value (as returned by ToDouble); used by tests and tables.
  static Real FromExactDouble(double x);

  double ToDouble() const { return value_; }

  // value = Significand() * 2^Exponent(), with 2^39 <= Significand() < 2^40; both 0 for zero.
  uint64_t Significand() const;
  int Exponent() const;
  // b with 2^(b-1) <= |x| < 2^b; 0 for zero.
  int BinaryExponent() const;

  bool IsZero() const { return value_ == 0.0; }
  bool IsNegative() const { return value_ < 0.0; }

  friend Real operator+(Real a, Real b) {
    const double sum = a.value_ + b.value_;
    return IsHalfway(sum) ? ExactSum(a, b) : Rounded(sum, kAdd);
  }
  friend Real operator-(Real a, Real b) {
    const double difference = a.value_ - b.value_;
    return IsHalfway(difference) ? ExactSum(a, -b) : Rounded(difference, kAdd);
  }
  friend Real operator*(Real a, Real b) {
    const double product = a.value_ * b.value_;
    return IsHalfway(product) ? ExactProduct(a, b) : Rounded(product, kMultiply);
  }
  friend Real operator/(Real a, Real b) {
    if (b.IsZero()) return DivisionByZero();
    const double quotient = a.value_ / b.value_;
    return IsHalfway(quotient) ? ExactQuotient(a, b) : Rounded(quotient, kDivide);
  }
  Real operator-() const { return FromExactDouble(-value_); }
  Real& operator+=(Real b) { return *this = *this + b; }
  Real& operator-=(Real b) { return *this = *this - b; }
  Real& operator*=(Real b) { return *this = *this * b; }
  Real& operator/=(Real b) { return *this = *this / b; }

  friend bool operator==(Real a, Real b) { return a.value_ == b.value_; }
  friend auto operator<=>(Real a, Real b) { return a.value_ <=> b.value_; }

  // Smallest and largest magnitudes.
  static Real Smallest();
  static Real Largest();

  // Where each operation reports its fault, as the offset of the fatal-error message.
  enum Site : uint16_t {
    kAdd = 0x0010,
    kMultiply = 0x0020,
    kDivide = 0x0030,
    kConvert = 0x0040,
    kRound = 0x0050
  };

 private:
  // A Real's significand takes the double's upper 40 bits; below them, 13 spare bits that are 0.
  static constexpr uint64_t kSpareMask = (uint64_t{1} << 13) - 1;
  static constexpr uint64_t kSpareHalf = uint64_t{1} << 12;

  static uint64_t Bits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);  // rather than std::bit_cast, which the web build's library lacks
    return bits;
  }
  // Halfway between two Reals: a rounding to nearest keeps the exact result on the same side of each
  // halfway point as its double, or puts it there, so any other double rounds to the exact result's Real.
  static bool IsHalfway(double d) { return (Bits(d) & kSpareMask) == kSpareHalf; }
  // The Real nearest to d, a double of the normal range that is not halfway: the spare bits are dropped below
  // half a last place; from above it their carry rounds away from zero, into the exponent when it must.
  static Real Rounded(double d, uint16_t site) {
    const uint64_t bits = (Bits(d) + kSpareHalf) & ~kSpareMask;
    Real r;
    std::memcpy(&r.value_, &bits, sizeof bits);
    const double magnitude = r.value_ < 0 ? -r.value_ : r.value_;
    if (magnitude < 0x1p-128) return Real();
    if (magnitude >= 0x1p127) return Overflow(site, r.value_ < 0);
    return r;
  }
  // For a double that lies halfway: the sum's rounding error in double arithmetic, the other operations on
  // the integer significands.
  static Real ExactSum(Real a, Real b);
  static Real ExactProduct(Real a, Real b);
  static Real ExactQuotient(Real a, Real b);
  // The faults: the end of the program, or under a CatchRealFaults the stand-in result.
  static Real Overflow(uint16_t site, bool negative);
  static Real DivisionByZero();
  static int32_t RoundingOutOfRange();
  friend int32_t Round(Real x);
  // Of a function's double value, within a few of its last places of the long double value: whether it lies
  // far enough from every halfway point between two Reals that both values round to the same Real.
  static bool FarFromHalfway(double d);
  friend Real Sin(Real x);
  friend Real ArcTan(Real x);
  friend Real Sqrt(Real x);

  double value_ = 0.0;
};

// Rounded to the nearest whole number, halves away from zero; outside the 32-bit range: runtime error 207.
inline int32_t Round(Real x) {
  const double v = x.ToDouble();
  if (!(v > -2147483648.5 && v < 2147483647.5)) return Real::RoundingOutOfRange();
  // A Real of at least a half and a half add up exactly; a smaller one's sum stays below 1. The conversion
  // drops the sum's fraction.
  return static_cast<int32_t>(v + (v < 0 ? -0.5 : 0.5));
}
// The whole part towards zero, and what remains (with the sign of x): x = Trunc(x) + Frac(x) exactly.
Real Trunc(Real x);
Real Frac(Real x);
inline Real Abs(Real x) {
  return x.IsNegative() ? -x : x;
}

// The elementary functions, each evaluated wider and rounded once to a Real. Sin folds its argument in Real
// arithmetic first, so that the sine of the Reals nearest to 0, pi and -pi is exactly 0.
Real Sin(Real x);
Real Cos(Real x);
Real ArcTan(Real x);
Real Sqrt(Real x);

// While one lives, a fault of the functions above on this thread does not end the process: the innermost
// catcher keeps the code of its first fault (200, 205 or 207), and the operation goes on with a stand-in (the
// largest magnitude, with the result's sign, for an overflow; 0 for the others). Whatever is computed after a
// fault means nothing; the caller looks at Code() where the program would have stopped.
class CatchRealFaults {
 public:
  CatchRealFaults();
  ~CatchRealFaults();
  CatchRealFaults(const CatchRealFaults&) = delete;
  CatchRealFaults& operator=(const CatchRealFaults&) = delete;

  int Code() const { return code_; }  // 0 while there is none

 private:
  friend bool CaughtRealFault(int code);
  CatchRealFaults* outer_;
  int code_ = 0;
};

// Whether a CatchRealFaults lives on this thread, so that what is computed may rest on a stand-in.
bool CatchingRealFaults();

// The Reals nearest to these constants.
Real Pi();
Real TwoPi();
Real HalfPi();
Real ThreeHalvesPi();

}  // namespace vorti
