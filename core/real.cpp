#include "core/real.h"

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

// Where each operation reports its fault, as the offset of the fatal-error message.
constexpr uint16_t kRealSegment = 0x0001;
enum Site : uint16_t {
  kAdd = 0x0010,
  kMultiply = 0x0020,
  kDivide = 0x0030,
  kConvert = 0x0040,
  kRound = 0x0050
};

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

}  // namespace

CatchRealFaults::CatchRealFaults() : outer_(t_catcher) {
  t_catcher = this;
}

CatchRealFaults::~CatchRealFaults() {
  t_catcher = outer_;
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
  int e;
  long double f = std::frexp(std::fabs(x), &e);       // f in [0.5, 1)
  auto m = static_cast<uint64_t>(std::ldexp(f, 64));  // exact: a long double has 64 significand bits
  return Pack(x < 0, m, e - 64, kConvert);
}

uint64_t Real::Significand() const {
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

Real Real::operator-() const {
  return FromExactDouble(-value_);
}

Real operator+(Real a, Real b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  int ea = a.Exponent(), eb = b.Exponent();
  if (ea < eb || (ea == eb && a.Significand() < b.Significand())) std::swap(a, b), std::swap(ea, eb);
  // Now |a| >= |b|. Beyond 80 bits apart, b is far below a quarter of a's last place and leaves a unchanged.
  if (ea - eb > 80) return a;
  auto ma = static_cast<u128>(a.Significand()) << (ea - eb);
  u128 mb = b.Significand();
  bool same_sign = a.IsNegative() == b.IsNegative();
  return Pack(a.IsNegative(), same_sign ? ma + mb : ma - mb, eb, kAdd);
}

Real operator-(Real a, Real b) {
  return a + (-b);
}

Real operator*(Real a, Real b) {
  if (a.IsZero() || b.IsZero()) return Real();
  u128 m = static_cast<u128>(a.Significand()) * b.Significand();
  return Pack(a.IsNegative() != b.IsNegative(), m, a.Exponent() + b.Exponent(), kMultiply);
}

Real operator/(Real a, Real b) {
  if (b.IsZero() && Fault(200, kDivide)) return Real();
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

int32_t Round(Real x) {
  double v = x.ToDouble();
  double r = std::round(v);  // halves away from zero, exact for a double
  if ((r < -2147483648.0 || r > 2147483647.0) && Fault(207, kRound)) return 0;
  return static_cast<int32_t>(r);
}

Real Trunc(Real x) {
  return Real::FromExactDouble(std::trunc(x.ToDouble()));
}
Real Frac(Real x) {
  return Real::FromExactDouble(x.ToDouble() - std::trunc(x.ToDouble()));
}
Real Abs(Real x) {
  return x.IsNegative() ? -x : x;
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
  Real s = Real::Nearest(std::sin(static_cast<long double>(x.ToDouble())));
  return negate ? -s : s;
}

Real Cos(Real x) {
  return Sin(HalfPi() - x);
}

Real ArcTan(Real x) {
  return Real::Nearest(std::atan(static_cast<long double>(x.ToDouble())));
}

Real Sqrt(Real x) {
  // The argument is a sum of squares wherever the program takes a root; a negative one is an invalid
  // operation all the same.
  if (x.IsNegative() && Fault(207, kConvert)) return Real();
  return Real::Nearest(std::sqrt(static_cast<long double>(x.ToDouble())));
}

}  // namespace vorti
