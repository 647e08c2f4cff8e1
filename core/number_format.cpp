#include "core/number_format.h"

#include <algorithm>
#include <array>

#include "core/decimal.h"

namespace vorti {
namespace {

constexpr int kDigits = 12;
constexpr int kMaxKept = 11;
constexpr int kMaxWidth = 255;

// The Reals nearest to 10^0, 10^4, ..., 10^36.
const std::array<Real, 10>& PowerTable() {
  static const std::array<Real, 10> table = [] {
    std::array<Real, 10> t;
    for (int i = 0; i < 10; ++i) t[i] = DecimalToReal(false, "1", 4 * i);
    return t;
  }();
  return table;
}

// 10^m for 0 <= m <= 38, with each product rounded: the last digits shown depend on it.
Real PowerOfTen(int m) {
  Real p = PowerTable()[m / 4];
  for (int i = 0; i < m % 4; ++i) p = p * Real(10);
  return p;
}

// |x| as d0.d1...d11 * 10^E, the digits truncated; positions from Kept on read 0.
struct DigitString {
  std::array<uint8_t, kDigits> Digit{};
  int Kept = kDigits;
  int E = 0;

  int At(int i) const { return i >= 0 && i < Kept ? Digit[i] : 0; }
};

DigitString Digits(Real x) {
  DigitString d;
  if (x.IsZero()) return d;
  Real magnitude = Abs(x);
  int b = magnitude.BinaryExponent();
  int e0 = (77 * b + 5) >> 8;  // floor, also for negative b
  if (e0 == -39) e0 = -38;     // 10^39 is beyond the Reals
  Real s = e0 > 0 ? magnitude / PowerOfTen(e0) : magnitude * PowerOfTen(-e0);
  d.E = e0;
  if (s < Real(1)) {
    s = s * Real(10);
    d.E = e0 - 1;
  }
  // s = m * 2^e with 1 <= s < 10, so the point lies 36 to 39 bits up in m: the digits come out exactly.
  uint64_t m = s.Significand();
  int point = -s.Exponent();
  uint64_t fraction_mask = (uint64_t{1} << point) - 1;
  d.Digit[0] = static_cast<uint8_t>(m >> point);
  uint64_t fraction = m & fraction_mask;
  for (int i = 1; i < kDigits; ++i) {
    fraction *= 10;
    d.Digit[i] = static_cast<uint8_t>(fraction >> point);
    fraction &= fraction_mask;
  }
  return d;
}

// Rounds half up on digit k alone, 0 <= k <= 11.
void RoundTo(DigitString& d, int k) {
  if (d.Digit[k] >= 5) {
    int i = k - 1;
    for (; i >= 0; --i) {
      if (++d.Digit[i] < 10) break;
      d.Digit[i] = 0;
    }
    if (i < 0) {  // the carry ran past d0: the kept digits become the single digit 1, also for k = 0
      d.Digit.fill(0);
      d.Digit[0] = 1;
      d.Kept = 1;
      ++d.E;
      return;
    }
  }
  d.Kept = k;
}

ShortString PadToWidth(const ShortString& text, int16_t width) {
  int w = std::min<int>(width, kMaxWidth);
  ShortString padded;
  for (int i = text.size(); i < w; ++i) padded.Append(' ');
  return padded.Append(text.view());
}

}  // namespace

ShortString FormatFixed(Real x, int16_t width, int16_t decimals) {
  int places = std::clamp<int>(decimals, 0, kMaxKept);
  DigitString d = Digits(x);
  int k = places + d.E + 1;
  if (k < 0)
    d.Kept = 0;
  else
    RoundTo(d, std::min(k, kMaxKept));

  ShortString text;
  if (x.IsNegative()) text.Append('-');
  if (d.E < 0) {
    text.Append('0');
  } else {
    for (int i = 0; i <= d.E; ++i) text.Append(static_cast<char>('0' + d.At(i)));
  }
  if (places > 0) {
    text.Append('.');
    if (d.E < 0) {
      int zeros = std::min(-d.E - 1, places);
      for (int i = 0; i < zeros; ++i) text.Append('0');
      for (int i = 0; i < places - zeros; ++i) text.Append(static_cast<char>('0' + d.At(i)));
    } else {
      for (int i = 0; i < places; ++i) text.Append(static_cast<char>('0' + d.At(d.E + 1 + i)));
    }
  }
  return PadToWidth(text, width);
}

ShortString FormatScientific(Real x, int16_t width) {
  int significant = std::clamp<int>(width - 6, 2, kMaxKept);
  DigitString d = Digits(x);
  RoundTo(d, significant);

  ShortString text;
  text.Append(x.IsNegative() ? '-' : ' ');
  text.Append(static_cast<char>('0' + d.At(0)));
  text.Append('.');
  for (int i = 1; i < significant; ++i) text.Append(static_cast<char>('0' + d.At(i)));
  text.Append('E');
  text.Append(d.E < 0 ? '-' : '+');
  int magnitude = d.E < 0 ? -d.E : d.E;
  text.Append(static_cast<char>('0' + magnitude / 10));
  text.Append(static_cast<char>('0' + magnitude % 10));
  return PadToWidth(text, width);
}

ShortString FormatInteger(int32_t n, int16_t width) {
  // Through the unsigned magnitude, so that -2^31 has one too.
  uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  std::array<char, 10> reversed{};
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  ShortString text;
  if (n < 0) text.Append('-');
  while (count > 0) text.Append(reversed[--count]);
  return PadToWidth(text, width);
}

}  // namespace vorti
