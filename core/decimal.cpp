#include "core/decimal.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "core/fatal_error.h"

namespace vorti {
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr uint16_t kDecimalSegment = 0x0001;
constexpr uint16_t kDecimalSite = 0x0060;

constexpr int kSignificandBits = 40;

// Every halfway point between two neighbouring Reals (and the thresholds of underflow and overflow) is an odd
// number below 2^41 times a power of two of at least 2^-169, so it has at most 131 significant decimal
// digits. Digits beyond the first 140 therefore cannot move a value across one: dropping them changes
// nothing.
constexpr int kDigitsThatMatter = 140;

// Magnitudes from 10^kUnderflowLead on round to 0 (the smallest Real is about 2.9e-39), magnitudes of
// 10^kOverflowLead and above are beyond the largest (about 1.7e38).
constexpr int kUnderflowLead = -40;
constexpr int kOverflowLead = 39;

// A whole number in fixed storage, wide enough for 140 digits divided by 10^178, shifted by 42 bits: about
// 640 bits.
class BigNat {
 public:
  static constexpr int kLimbs = 12;

  explicit BigNat(uint64_t v = 0) { limb_[0] = v; }

  void MultiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (uint64_t& l : limb_) {
      u128 p = static_cast<u128>(l) * factor + carry;
      l = static_cast<uint64_t>(p);
      carry = static_cast<uint64_t>(p >> 64);
    }
  }

  void MultiplyByPowerOfTen(int k) {
    for (; k >= 9; k -= 9) MultiplyAdd(1000000000, 0);
    uint32_t rest = 1;
    for (; k > 0; --k) rest *= 10;
    MultiplyAdd(rest, 0);
  }

  void ShiftLeft(int bits) {
    int words = bits / 64, rest = bits % 64;
    for (int i = kLimbs - 1; i >= 0; --i) {
      uint64_t hi = i - words >= 0 ? limb_[i - words] : 0;
      uint64_t lo = i - words - 1 >= 0 ? limb_[i - words - 1] : 0;
      limb_[i] = rest == 0 ? hi : (hi << rest) | (lo >> (64 - rest));
    }
  }

  int BitLength() const {
    for (int i = kLimbs - 1; i >= 0; --i)
      if (limb_[i] != 0) return 64 * i + 64 - __builtin_clzll(limb_[i]);
    return 0;
  }

  bool IsZero() const { return BitLength() == 0; }

  friend bool operator<=(const BigNat& a, const BigNat& b) {
    for (int i = kLimbs - 1; i >= 0; --i)
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i];
    return true;
  }

  // b must not exceed *this.
  void Subtract(const BigNat& b) {
    uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
      uint64_t d = limb_[i] - b.limb_[i];
      uint64_t next_borrow = (limb_[i] < b.limb_[i]) || (d < borrow) ? 1 : 0;
      limb_[i] = d - borrow;
      borrow = next_borrow;
    }
  }

 private:
  std::array<uint64_t, kLimbs> limb_{};
};

enum class Outcome { kFits, kOverflow };

Outcome Convert(bool negative, std::string_view digits, int scale, Real& result) {
  // Only the value counts: leading zeros go, trailing zeros move into the scale.
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  int64_t exponent = scale;
  while (!digits.empty() && digits.back() == '0') {
    digits.remove_suffix(1);
    ++exponent;
  }
  if (digits.empty()) {
    result = Real();
    return Outcome::kFits;
  }
  if (digits.size() > kDigitsThatMatter) {
    exponent += static_cast<int64_t>(digits.size() - kDigitsThatMatter);
    digits = digits.substr(0, kDigitsThatMatter);
  }
  const int64_t lead = exponent + static_cast<int64_t>(digits.size()) - 1;  // 10^lead <= value < 10^(lead+1)
  if (lead >= kOverflowLead) return Outcome::kOverflow;
  if (lead <= kUnderflowLead) {
    result = Real();
    return Outcome::kFits;
  }

  // value = numerator / denominator * 2^binary_exponent, exactly.
  BigNat numerator;
  for (char c : digits) numerator.MultiplyAdd(10, static_cast<uint32_t>(c - '0'));
  BigNat denominator(1);
  const int decimal_exponent = static_cast<int>(exponent);
  if (decimal_exponent >= 0)
    numerator.MultiplyByPowerOfTen(decimal_exponent);
  else
    denominator.MultiplyByPowerOfTen(-decimal_exponent);

  // Line the two up so that the quotient has 42 or 43 bits: the 40 kept, the one that rounds, and one to
  // spare.
  constexpr int kQuotientBits = kSignificandBits + 2;
  int binary_exponent = 0;
  int gap = numerator.BitLength() - denominator.BitLength();
  if (gap < kQuotientBits) {
    numerator.ShiftLeft(kQuotientBits - gap);
    binary_exponent -= kQuotientBits - gap;
  } else {
    denominator.ShiftLeft(gap - kQuotientBits);
    binary_exponent += gap - kQuotientBits;
  }
  uint64_t quotient = 0;
  for (int bit = kQuotientBits; bit >= 0; --bit) {
    BigNat step = denominator;
    step.ShiftLeft(bit);
    if (step <= numerator) {
      numerator.Subtract(step);
      quotient |= uint64_t{1} << bit;
    }
  }

  // Ties go away from zero, so the first dropped bit alone decides: the value is at or above the halfway
  // point exactly when that bit of its truncated quotient is set, whatever the remainder holds.
  int dropped = (64 - __builtin_clzll(quotient)) - kSignificandBits;
  uint64_t significand = quotient >> dropped;
  binary_exponent += dropped;
  if ((quotient >> (dropped - 1)) & 1) {
    ++significand;
    if (significand == uint64_t{1} << kSignificandBits) {
      significand >>= 1;
      ++binary_exponent;
    }
  }
  if (binary_exponent < Real::Smallest().Exponent()) {
    result = Real();
    return Outcome::kFits;
  }
  if (binary_exponent > Real::Largest().Exponent()) return Outcome::kOverflow;
  double magnitude = std::ldexp(static_cast<double>(significand), binary_exponent);
  result = Real::FromExactDouble(negative ? -magnitude : magnitude);
  return Outcome::kFits;
}

}  // namespace

Real DecimalToReal(bool negative, std::string_view digits, int scale) {
  Real result;
  if (Convert(negative, digits, scale, result) == Outcome::kOverflow)
    RuntimeError(205, kDecimalSegment, kDecimalSite);
  return result;
}

bool TryDecimalToReal(bool negative, std::string_view digits, int scale, Real& result) {
  Real converted;
  if (Convert(negative, digits, scale, converted) == Outcome::kOverflow) return false;
  result = converted;
  return true;
}

}  // namespace vorti
