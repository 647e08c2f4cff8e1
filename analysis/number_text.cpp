#include "analysis/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

// The floating-point conversions where the standard library has them (libstdc++), being free of the locale.
// Where it has not (Emscripten's libc++), the exact conversions below: printf and strtod would do, but they
// bring a third of the page's C library with them. VORTI_NUMBER_TEXT_OWN takes the second way anywhere, for
// its test.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L && !defined(VORTI_NUMBER_TEXT_OWN)
#define VORTI_FLOATING_TO_CHARS 1
#endif

namespace vorti::analysis {
namespace {

enum class Form { Scientific, General, Fixed };

#ifdef VORTI_FLOATING_TO_CHARS

// Correctly rounded.
std::string Format(double x, Form form, int precision) {
  char text[400];  // %.17f of the largest double has 309 digits before the point
  const std::chars_format format = form == Form::Scientific ? std::chars_format::scientific
                                   : form == Form::General  ? std::chars_format::general
                                                            : std::chars_format::fixed;
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x, format, precision);
  if (r.ec != std::errc()) return "nan";
  return std::string(text, r.ptr);
}

std::optional<double> Parse(std::string_view text) {
  double value = 0;
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ptr != text.data() + text.size()) return std::nullopt;
  // Out of range: from_chars leaves value alone where strtod would give infinity or 0.
  if (r.ec != std::errc()) return std::nullopt;
  return value;
}

#else

// A whole number in fixed storage, 32 bits a limb from the lowest, wide enough for the widest below: 10^1105,
// the divisor of 781 digits whose first is at 10^-325, shifted by 56 bits (3727 bits; the exact digits of a
// double take at most 2667).
class BigNumber {
 public:
  static constexpr int kLimbs = 120;

  explicit BigNumber(uint64_t v = 0) {
    for (; v != 0; v >>= 32) limbs_[size_++] = static_cast<uint32_t>(v);
  }

  void MultiplyAdd(uint32_t factor, uint32_t addend = 0) {
    uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      carry += static_cast<uint64_t>(limbs_[i]) * factor;
      limbs_[i] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<uint32_t>(carry);
  }

  void MultiplyByPower(uint32_t base, int exponent) {
    // The largest power of base that a limb holds, then what is left.
    uint32_t chunk = base;
    int per_chunk = 1;
    while (chunk <= UINT32_MAX / base) {
      chunk *= base;
      ++per_chunk;
    }
    for (; exponent >= per_chunk; exponent -= per_chunk) MultiplyAdd(chunk);
    for (; exponent > 0; --exponent) MultiplyAdd(base);
  }

  // The remainder; *this becomes the quotient.
  uint32_t DivideBy(uint32_t divisor) {
    uint64_t rest = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      rest = rest << 32 | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(rest / divisor);
      rest %= divisor;
    }
    Trim();
    return static_cast<uint32_t>(rest);
  }

  void ShiftLeft(int bits) {
    if (IsZero()) return;
    const int words = bits / 32, rest = bits % 32;
    limbs_[size_] = 0;
    size_ += words + 1;
    for (int i = size_ - 1; i >= 0; --i) {
      const uint32_t high = i - words >= 0 ? limbs_[i - words] : 0;
      const uint32_t low = i - words - 1 >= 0 ? limbs_[i - words - 1] : 0;
      limbs_[i] = rest == 0 ? high : high << rest | low >> (32 - rest);
    }
    Trim();
  }

  int BitLength() const { return size_ == 0 ? 0 : 32 * size_ - __builtin_clz(limbs_[size_ - 1]); }

  bool IsZero() const { return size_ == 0; }

  friend bool operator<=(const BigNumber& a, const BigNumber& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i];
    return true;
  }

  // b must not exceed *this.
  void Subtract(const BigNumber& b) {
    int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      borrow += static_cast<int64_t>(limbs_[i]) - (i < b.size_ ? b.limbs_[i] : 0);
      limbs_[i] = static_cast<uint32_t>(borrow);
      borrow = borrow < 0 ? -1 : 0;
    }
    Trim();
  }

 private:
  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  // One more than the widest, for the limb that a shift starts.
  std::array<uint32_t, kLimbs + 1> limbs_{};
  int size_ = 0;
};

// A decimal: Digits (no leading zero; none for 0) times 10^Scale.
struct Decimal {
  std::string Digits;
  int Scale = 0;
  // The power of ten of the first digit.
  int Lead() const { return static_cast<int>(Digits.size()) - 1 + Scale; }
};

// Every digit of |x|, finite: its significand m times 2^e is the whole number m * 5^-e over 10^-e where
// e < 0.
Decimal ExactDecimal(double x) {
  Decimal d;
  if (x == 0) return d;
  int e = 0;
  const double f = std::frexp(std::fabs(x), &e);  // f in [0.5, 1)
  BigNumber n(static_cast<uint64_t>(std::ldexp(f, 53)));
  e -= 53;
  if (e >= 0) {
    n.MultiplyByPower(2, e);
  } else {
    n.MultiplyByPower(5, -e);
    d.Scale = e;
  }
  // Nine digits at a time from the lowest, reversed at the end.
  while (!n.IsZero()) {
    uint32_t group = n.DivideBy(1000000000);
    for (int i = 0; i < 9; ++i, group /= 10) d.Digits += static_cast<char>('0' + group % 10);
  }
  d.Digits.erase(d.Digits.find_last_not_of('0') + 1);
  const size_t zeros = d.Digits.find_first_not_of('0');
  d.Digits.erase(0, zeros);
  d.Scale += static_cast<int>(zeros);
  d.Digits.assign(d.Digits.rbegin(), d.Digits.rend());
  return d;
}

// d rounded to its first `kept` digits, ties to the even digit, as printf rounds in the default rounding
// mode. Digits then holds exactly `kept` digits; none for 0, and "1" where none were kept and the value
// rounds up to the next power of ten.
Decimal Rounded(Decimal d, int kept) {
  const int size = static_cast<int>(d.Digits.size());
  if (size == 0) return d;
  if (kept >= size) {
    d.Scale -= kept - size;
    d.Digits.resize(static_cast<size_t>(kept), '0');
    return d;
  }
  if (kept < 0) return Decimal{};  // below a tenth of the last place kept
  const auto at = static_cast<size_t>(kept);
  const char first = d.Digits[at];
  const bool beyond = d.Digits.find_first_not_of('0', at + 1) != std::string::npos;
  const bool odd = at > 0 && (d.Digits[at - 1] - '0') % 2 == 1;
  const bool up = first > '5' || (first == '5' && (beyond || odd));
  d.Scale += size - kept;
  d.Digits.resize(at);
  if (!up) return at == 0 ? Decimal{} : d;
  size_t i = at;
  while (i > 0 && d.Digits[i - 1] == '9') d.Digits[--i] = '0';
  if (i > 0) {
    ++d.Digits[i - 1];
    return d;
  }
  // All nines: the next power of ten, in as many digits.
  d.Digits.insert(d.Digits.begin(), '1');
  if (at > 0) {
    d.Digits.pop_back();
    ++d.Scale;
  }
  return d;
}

std::string Exponent(int e) {
  std::string text = e < 0 ? "e-" : "e+";
  const int a = e < 0 ? -e : e;
  if (a < 10) text += '0';
  return text + std::to_string(a);
}

// printf's %.*e of a rounded decimal with `decimals` digits after the point.
std::string ScientificText(const Decimal& r, int decimals) {
  std::string digits = r.Digits;
  const int lead = digits.empty() ? 0 : r.Lead();
  digits.resize(static_cast<size_t>(decimals) + 1, '0');
  std::string text(1, digits[0]);
  if (decimals > 0) text += '.' + digits.substr(1);
  return text + Exponent(lead);
}

// printf's %.*f of a decimal rounded at 10^-decimals.
std::string FixedText(const Decimal& r, int decimals) {
  std::string whole = "0", fraction(static_cast<size_t>(decimals), '0');
  if (!r.Digits.empty()) {
    // The digits from 10^lead down to 10^-decimals, with the zeros that the decimal leaves out.
    const int lead = r.Lead();
    std::string all = r.Digits + std::string(static_cast<size_t>(r.Scale + decimals), '0');
    if (lead < 0) all.insert(0, static_cast<size_t>(-lead), '0');
    const size_t point = all.size() - static_cast<size_t>(decimals);
    if (point > 0) whole = all.substr(0, point);
    fraction = all.substr(point);
  }
  return decimals > 0 ? whole + '.' + fraction : whole;
}

std::string Unsigned(double x, Form form, int precision) {
  const Decimal exact = ExactDecimal(x);
  switch (form) {
    case Form::Scientific:
      return ScientificText(Rounded(exact, precision + 1), precision);
    case Form::Fixed:
      return FixedText(Rounded(exact, exact.Digits.empty() ? 0 : exact.Lead() + 1 + precision), precision);
    case Form::General:
      break;
  }
  // The exponent that %e would write decides between its form and %f's; either loses its trailing zeros.
  const int p = precision == 0 ? 1 : precision;
  const Decimal r = Rounded(exact, p);
  const int lead = r.Digits.empty() ? 0 : r.Lead();
  std::string text = lead < p && lead >= -4 ? FixedText(r, p - 1 - lead) : ScientificText(r, p - 1);
  const size_t e = text.find('e');
  std::string mantissa = text.substr(0, e), exponent = e == std::string::npos ? "" : text.substr(e);
  if (mantissa.find('.') != std::string::npos) {
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + exponent;
}

std::string Format(double x, Form form, int precision) {
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "nan";
  const std::string sign = std::signbit(x) ? "-" : "";
  if (std::isinf(x)) return sign + "inf";
  return sign + Unsigned(x, form, precision);
}

// Digits beyond these cannot move a decimal across a halfway point between two doubles (each has at most
// 767 significant digits): the rest counts only as being zero or not.
constexpr size_t kDigitsThatMatter = 780;

// The double nearest to digits * 10^scale, ties to even: the quotient of the two whole numbers to 55 or 56
// bits, the remainder telling a halfway point from what lies beyond it.
double Nearest(std::string_view digits, int64_t scale) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  if (digits.empty()) return 0;
  std::string kept(digits.substr(0, kDigitsThatMatter));
  if (digits.size() > kDigitsThatMatter) {
    scale += static_cast<int64_t>(digits.size() - kDigitsThatMatter);
    if (digits.find_first_not_of('0', kDigitsThatMatter) != std::string_view::npos) {
      kept += '1';
      --scale;
    }
  }
  const int64_t lead = scale + static_cast<int64_t>(kept.size()) - 1;
  if (lead > 309) return HUGE_VAL;
  if (lead < -325) return 0;  // below half the smallest double
  BigNumber numerator, denominator(1);
  for (const char c : kept) numerator.MultiplyAdd(10, static_cast<uint32_t>(c - '0'));
  if (scale >= 0)
    numerator.MultiplyByPower(10, static_cast<int>(scale));
  else
    denominator.MultiplyByPower(10, static_cast<int>(-scale));
  const int shift = 55 - (numerator.BitLength() - denominator.BitLength());
  if (shift >= 0)
    numerator.ShiftLeft(shift);
  else
    denominator.ShiftLeft(-shift);
  uint64_t quotient = 0;
  for (int bit = 56; bit >= 0; --bit) {
    BigNumber step = denominator;
    step.ShiftLeft(bit);
    if (step <= numerator) {
      numerator.Subtract(step);
      quotient |= uint64_t{1} << bit;
    }
  }
  const int top = 63 - __builtin_clzll(quotient) - shift;  // the power of two of the quotient's first bit
  if (top > 1023) return HUGE_VAL;
  const int unit = top - 52 > -1074 ? top - 52 : -1074;  // of the double's last bit
  const int dropped = unit + shift;
  if (dropped > 57) return 0;
  const uint64_t significand = quotient >> dropped, rest = quotient & ((uint64_t{1} << dropped) - 1);
  const uint64_t half = uint64_t{1} << (dropped - 1);
  const bool up = rest > half || (rest == half && (!numerator.IsZero() || (significand & 1) != 0));
  return std::ldexp(static_cast<double>(significand + (up ? 1 : 0)), unit);
}

// As strtod reads the text, which must be all of one number: [-]digits[.digits][(e|E)[+|-]digits].
std::optional<double> Parse(std::string_view text) {
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  std::string digits;
  int64_t scale = 0;
  bool point = false;
  for (; i < text.size() && (text[i] == '.' || (text[i] >= '0' && text[i] <= '9')); ++i) {
    if (text[i] == '.') {
      if (point) return std::nullopt;
      point = true;
    } else {
      digits += text[i];
      if (point) --scale;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    ++i;
    const bool down = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return std::nullopt;
    int64_t exponent = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      // Far beyond any double either way, and far from overflowing.
      if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
    }
    scale += down ? -exponent : exponent;
  }
  const double value = Nearest(digits, scale);
  return negative ? -value : value;
}

#endif

}  // namespace

std::string ShortestScientific(double x) {
  std::string text;
  for (int precision = 0; precision <= 16; ++precision) {
    text = Format(x, Form::Scientific, precision);
    if (ParseDouble(text) == x) break;
  }
  return text;
}

int ScientificExponent(std::string_view scientific) {
  const size_t e = scientific.find('e');
  int exponent = 0;
  std::from_chars(scientific.data() + e + 2, scientific.data() + scientific.size(), exponent);
  return scientific[e + 1] == '-' ? -exponent : exponent;
}

std::string Significant(double x, int digits) {
  if (x == 0) x = 0;  // no "-0"
  return Format(x, Form::General, digits);
}

std::string Fixed(double x, int decimals) {
  return Format(x, Form::Fixed, decimals);
}

std::optional<double> ParseDouble(std::string_view text) {
  // Both conversions also take "inf" and "nan", strtod a leading "+", blanks and "0x" too: digits only.
  if (text.empty() || text[0] == '+' || text.find_first_not_of("+-0123456789.eE") != std::string_view::npos)
    return std::nullopt;
  return Parse(text);
}

}  // namespace vorti::analysis
