#include "core/real.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/fatal_error.h"

namespace vorti {

// True when a CatchRealFaults keeps this fault.
bool CaughtRealFault(int code);

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr int kSignificandBits = 40;
constexpr uint64_t kHiddenBit = uint64_t{1} << (kSignificandBits - 1);
// With the significand m in [2^39, 2^40), value = m * 2^e for e in [kMinExponent, kMaxExponent]:
// 2^-128 is 2^39 * 2^-167, and (2 - 2^-39) * 2^126 is (2^40 - 1) * 2^87.
constexpr int kMinExponent = -128 - (kSignificandBits - 1);
constexpr int kMaxExponent = 126 - (kSignificandBits - 1);

// A Real is a double whose lowest 13 significand bits are 0: its fields are read and written without the
// library's frexp and ldexp, which every operation would otherwise call several times. The bias includes the
// 39 places between a double's hidden bit and the significand's last one.
constexpr int kDoubleSpareBits = 53 - kSignificandBits;
constexpr int kDoubleBias = 1023 + (kSignificandBits - 1);
constexpr uint64_t kDoubleSign = uint64_t{1} << 63;
constexpr uint64_t kDoubleFraction = (uint64_t{1} << 52) - 1;

// memcpy rather than std::bit_cast, which the web build's C++ library lacks.
uint64_t DoubleBits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double DoubleOfBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The segment of every fault's place; Real::Site gives the offset.
constexpr uint16_t kRealSegment = 0x0001;

thread_local CatchRealFaults* t_catcher = nullptr;

// A fault: caught (true, and the caller returns its stand-in) or the end of the program.
bool Fault(int code, uint16_t site) {
  if (CaughtRealFault(code)) return true;
  RuntimeError(code, kRealSegment, site);
}

int BitLength(u128 v) {
  int n = 0;
  if (v >> 64) {
    n = 64;
    v >>= 64;
  }
  return n + (64 - __builtin_clzll(static_cast<uint64_t>(v)));
}

// The Real nearest to (-1)^negative * magnitude * 2^exponent. A magnitude of 0 gives 0.
Real Pack(bool negative, u128 magnitude, int exponent, uint16_t site) {
  if (magnitude == 0) return Real();
  int length = BitLength(magnitude);
  uint64_t m;
  if (length > kSignificandBits) {
    int shift = length - kSignificandBits;
    u128 rest = magnitude & ((u128{1} << shift) - 1);
    m = static_cast<uint64_t>(magnitude >> shift);
    exponent += shift;
    if (rest >= (u128{1} << (shift - 1))) {  // half or more: away from zero
      ++m;
      if (m == (uint64_t{1} << kSignificandBits)) {
        m >>= 1;
        ++exponent;
      }
    }
  } else {
    m = static_cast<uint64_t>(magnitude) << (kSignificandBits - length);
    exponent -= kSignificandBits - length;
  }
  if (exponent < kMinExponent) return Real();
  if (exponent > kMaxExponent && Fault(205, site)) return negative ? -Real::Largest() : Real::Largest();
  // The double's fields written directly: the significand's 39 bits below the hidden one, and the exponent
  // biased for the double's 53-bit significand.
  const uint64_t bits = (negative ? kDoubleSign : 0) | static_cast<uint64_t>(exponent + kDoubleBias) << 52 |
                        (m - kHiddenBit) << kDoubleSpareBits;
  return Real::FromExactDouble(DoubleOfBits(bits));
}

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double, not to a wider format");

}  // namespace

CatchRealFaults::CatchRealFaults() : outer_(t_catcher) {
  t_catcher = this;
}

CatchRealFaults::~CatchRealFaults() {
  t_catcher = outer_;
}

bool CatchingRealFaults() {
  return t_catcher != nullptr;
}

bool CaughtRealFault(int code) {
  if (t_catcher == nullptr) return false;
  if (t_catcher->code_ == 0) t_catcher->code_ = code;
  return true;
}

Real Real::FromExactDouble(double x) {
  Real r;
  r.value_ = x == 0.0 ? 0.0 : x;  // no negative zero
  return r;
}

Real Real::Nearest(long double x) {
  if (x == 0.0L) return Real();
  if (!std::isfinite(x) && Fault(205, kConvert)) return x < 0 ? -Largest() : Largest();
  // Far inside the double's range its nearest double is a normal one.
  if (std::fabs(x) > 0x1p-256L && std::fabs(x) < 0x1p256L) {
    const double d = static_cast<double>(x);
    if (!IsHalfway(d)) return Rounded(d, kConvert);
  }
  int e;
  long double f = std::frexp(std::fabs(x), &e);       // f in [0.5, 1)
  auto m = static_cast<uint64_t>(std::ldexp(f, 64));  // exact: a long double has 64 significand bits
  return Pack(x < 0, m, e - 64, kConvert);
}

uint64_t Real::Significand() const {
  static_assert(kSpareMask == (uint64_t{1} << kDoubleSpareBits) - 1);
  if (IsZero()) return 0;
  return ((DoubleBits(value_) & kDoubleFraction) >> kDoubleSpareBits) | kHiddenBit;
}

int Real::Exponent() const {
  if (IsZero()) return 0;
  return static_cast<int>(DoubleBits(value_) >> 52 & 0x7FF) - kDoubleBias;
}

int Real::BinaryExponent() const {
  if (IsZero()) return 0;
  return Exponent() + kSignificandBits;
}

Real Real::Overflow(uint16_t site, bool negative) {
  Fault(205, site);
  return negative ? -Largest() : Largest();
}

Real Real::DivisionByZero() {
  Fault(200, kDivide);
  return Real();
}

int32_t Real::RoundingOutOfRange() {
  Fault(207, kRound);
  return 0;
}

Real Real::ExactSum(Real a, Real b) {
  // The sum and its rounding error, exactly a + b together (Knuth's two-sum); a halfway sum with an error
  // towards zero is nearer the Real below it.
  const double sum = a.value_ + b.value_;
  const double b_part = sum - a.value_;
  const double error = (a.value_ - (sum - b_part)) + (b.value_ - b_part);
  if (error == 0 || (error < 0) == (sum < 0)) return Rounded(sum, kAdd);
  Real r;
  r.value_ = DoubleOfBits(DoubleBits(sum) & ~kSpareMask);
  const double magnitude = std::fabs(r.value_);
  if (magnitude < 0x1p-128) return Real();
  if (magnitude >= 0x1p127) return Overflow(kAdd, sum < 0);
  return r;
}

Real Real::ExactProduct(Real a, Real b) {
  if (a.IsZero() || b.IsZero()) return Real();
  u128 m = static_cast<u128>(a.Significand()) * b.Significand();
  return Pack(a.IsNegative() != b.IsNegative(), m, a.Exponent() + b.Exponent(), kMultiply);
}

Real Real::ExactQuotient(Real a, Real b) {
  if (a.IsZero()) return Real();
  // A quotient of 50 or more bits, with a sticky bit below it for whatever the remainder holds: enough to
  // round once, exactly, ties included.
  constexpr int kExtra = 50;
  u128 n = static_cast<u128>(a.Significand()) << kExtra;
  u128 d = b.Significand();
  u128 q = n / d;
  bool inexact = n % d != 0;
  q = (q << 1) | (inexact ? 1 : 0);
  return Pack(a.IsNegative() != b.IsNegative(), q, a.Exponent() - b.Exponent() - kExtra - 1, kDivide);
}

Real Real::Smallest() {
  return FromExactDouble(std::ldexp(1.0, -128));
}
Real Real::Largest() {
  return FromExactDouble(std::ldexp(static_cast<double>((uint64_t{1} << 40) - 1), 87));
}

Real Trunc(Real x) {
  return Real::FromExactDouble(std::trunc(x.ToDouble()));
}
Real Frac(Real x) {
  return Real::FromExactDouble(x.ToDouble() - std::trunc(x.ToDouble()));
}

Real Pi() {
  static const Real value = Real::Nearest(3.14159265358979323846264338327950288L);
  return value;
}
Real TwoPi() {
  static const Real value = Real::Nearest(6.28318530717958647692528676655900577L);
  return value;
}
Real HalfPi() {
  static const Real value = Real::Nearest(1.57079632679489661923132169163975144L);
  return value;
}
Real ThreeHalvesPi() {
  static const Real value = Real::Nearest(4.71238898038468985769396507491925432L);
  return value;
}

// Both values are within a few of the double's last places of the exact one. Farther than kMargin of those
// places from a halfway point, the long double value lies on the double's side of it. (The double's last
// place is finest just below a power of two, but the halfway point under the power lies 2^11 of the power's
// own last places below it.)
bool Real::FarFromHalfway(double d) {
  constexpr uint64_t kMargin = 64;
  const uint64_t spare = DoubleBits(d) & kSpareMask;
  return (spare > kSpareHalf ? spare - kSpareHalf : kSpareHalf - spare) > kMargin;
}

Real Sin(Real x) {
  // The foldings are done in Real arithmetic with the Real constants, so that arguments that are those
  // constants' multiples land exactly on 0 or on pi/2.
  if (Abs(x) >= TwoPi()) x = Frac(x / TwoPi()) * TwoPi();
  if (x < Real()) x = x + TwoPi();
  bool negate = false;
  if (x >= Pi()) {
    x = x - Pi();
    negate = true;
  }
  if (x >= HalfPi()) x = Pi() - x;
  // From 0 to pi/2 the double sine needs no reduction, where the long double one reduces above pi/4 at
  // length.
  const double d = std::sin(x.ToDouble());
  Real s = Real::FarFromHalfway(d) ? Real::Rounded(d, Real::kConvert)
                                   : Real::Nearest(std::sin(static_cast<long double>(x.ToDouble())));
  return negate ? -s : s;
}

Real Cos(Real x) {
  return Sin(HalfPi() - x);
}

Real ArcTan(Real x) {
  const double d = std::atan(x.ToDouble());
  if (Real::FarFromHalfway(d)) return Real::Rounded(d, Real::kConvert);
  return Real::Nearest(std::atan(static_cast<long double>(x.ToDouble())));
}

Real Sqrt(Real x) {
  // The argument is a sum of squares wherever the program takes a root; a negative one is an invalid
  // operation all the same.
  if (x.IsNegative() && Fault(207, Real::kConvert)) return Real();
  // Both roots are the nearest ones to the exact root, so a double root that is not halfway between two Reals
  // tells the Real of the long double root.
  const double d = std::sqrt(x.ToDouble());
  if (!Real::IsHalfway(d)) return Real::Rounded(d, Real::kConvert);
  return Real::Nearest(std::sqrt(static_cast<long double>(x.ToDouble())));
}

}  // namespace vorti
