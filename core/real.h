// Real: the program's floating-point number.
//
// A binary floating-point value with a 40-bit significand (hidden bit included) and an 8-bit exponent:
// magnitudes from 2^-128 to (2 - 2^-39) * 2^126, and zero, which has no sign. Every +, -, *, / is rounded
// once from its exact result to nearest, ties away from zero. A result smaller in magnitude than 2^-128
// becomes 0; a result larger than the largest magnitude ends the program with runtime error 205, a division
// by zero with 200.
//
// Every Real is exactly representable as a double, so the value is kept as one; all arithmetic is done on the
// integer significands so that the rounding is a single one.
//
// Code beside the program that runs the program's arithmetic to learn where it would stop (and must not stop
// itself) does so within a CatchRealFaults.
#pragma once

#include <compare>
#include <cstdint>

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

  friend Real operator+(Real a, Real b);
  friend Real operator-(Real a, Real b);
  friend Real operator*(Real a, Real b);
  friend Real operator/(Real a, Real b);
  Real operator-() const;
  Real& operator+=(Real b) { return *this = *this + b; }
  Real& operator-=(Real b) { return *this = *this - b; }
  Real& operator*=(Real b) { return *this = *this * b; }
  Real& operator/=(Real b) { return *this = *this / b; }

  friend bool operator==(Real a, Real b) { return a.value_ == b.value_; }
  friend auto operator<=>(Real a, Real b) { return a.value_ <=> b.value_; }

  // Smallest and largest magnitudes.
  static Real Smallest();
  static Real Largest();

 private:
  double value_ = 0.0;
};

// Rounded to the nearest whole number, halves away from zero; outside the 32-bit range: runtime error 207.
int32_t Round(Real x);
// The whole part towards zero, and what remains (with the sign of x): x = Trunc(x) + Frac(x) exactly.
Real Trunc(Real x);
Real Frac(Real x);
Real Abs(Real x);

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

// The Reals nearest to these constants.
Real Pi();
Real TwoPi();
Real HalfPi();
Real ThreeHalvesPi();

}  // namespace vorti
