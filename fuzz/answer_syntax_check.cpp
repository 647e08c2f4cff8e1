// The dialog's answer conversions against a recogniser of their grammars (POSIX regular expressions) and an
// independent reading of the number (strtold), and equal values written differently against each other.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <regex.h>

#include "core/state.h"
#include "fuzz/checks.h"
#include "textui/answer_syntax.h"

namespace vorti::fuzz {
namespace {

// The dialog keeps an answer in 255 characters; ReadLine gives at most 126.
constexpr size_t kLongestAnswer = 255;

// A grammar as an extended POSIX regular expression over the whole text: glibc's matcher is fast enough to be
// asked many times per input. No answer of either grammar holds a NUL byte.
class Grammar {
 public:
  explicit Grammar(const char* pattern) {
    if (regcomp(&regex_, pattern, REG_EXTENDED | REG_NOSUB) != 0) std::abort();
  }
  Grammar(const Grammar&) = delete;
  Grammar& operator=(const Grammar&) = delete;

  bool Matches(std::string_view text) const {
    if (text.find('\0') != std::string_view::npos) return false;
    return regexec(&regex_, std::string(text).c_str(), 0, nullptr, 0) == 0;
  }
  // Whether text can still become an answer of the grammar. In both grammars one more "0" completes every
  // text that can be completed at all: it is a decimal and a hexadecimal digit.
  bool Viable(std::string_view text) const { return Matches(std::string(text) + "0"); }

 private:
  regex_t regex_;
};

const Grammar& WholeGrammar() {
  static const Grammar grammar("^ *[+-]?([0-9]+|[$][0-9A-Fa-f]+)$");
  return grammar;
}

const Grammar& RealGrammar() {
  static const Grammar grammar("^ *[+-]?([0-9]+([.][0-9]*)?|[.][0-9]*)([Ee][+-]?([0-9]+|[$][0-9A-Fa-f]+))?$");
  return grammar;
}

// An error position says where the grammar breaks: the text before it can still become an answer, the text up
// to and including it cannot. A text of the grammar can only fail on its range, one past the end.
void CheckErrorPosition(std::string_view answer, int position, const Grammar& grammar, const char* syntax) {
  const bool matches = grammar.Matches(answer);
  const int end = static_cast<int>(answer.size()) + 1;
  if (position == 0) {
    if (!matches) Fail(answer, std::string(syntax) + " accepted an answer outside its grammar");
    return;
  }
  if (position < 1 || position > end)
    Fail(answer, std::string(syntax) + ": error position outside the answer");
  if (matches) {
    if (position != end)
      Fail(answer, std::string(syntax) + ": an answer of the grammar refused before its end");
    return;
  }
  if (!grammar.Viable(answer.substr(0, position - 1)))
    Fail(answer, std::string(syntax) + ": the error position is past the first character not allowed");
  if (position < end && grammar.Viable(answer.substr(0, position)))
    Fail(answer, std::string(syntax) + ": the error position is at a character that is allowed");
}

// A whole number of the grammar read again: its value, saturated well beyond 32 bits.
int64_t ReadWhole(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (text[i] == '$') {
    base = 16;
    ++i;
  }
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    magnitude = std::min<int64_t>(magnitude * base + digit, int64_t{1} << 40);
  }
  return negative ? -magnitude : magnitude;
}

Conversion<int32_t> CheckWhole(std::string_view answer) {
  const Conversion<int32_t> c = WholeNumberSyntax(answer);
  CheckErrorPosition(answer, c.ErrorPosition, WholeGrammar(), "WholeNumberSyntax");
  if (!WholeGrammar().Matches(answer)) return c;
  const int64_t value = ReadWhole(answer);
  const bool fits = value >= INT32_MIN && value <= INT32_MAX;
  if (c.Ok() != fits)
    Fail(answer, "WholeNumberSyntax: accepted outside, or refused inside, the 32-bit range");
  if (c.Ok() && c.Value != value) Fail(answer, "WholeNumberSyntax: wrong value " + std::to_string(c.Value));
  return c;
}

constexpr long double kLargest = 1.70141183460314219360223079656059136e38L;    // (2 - 2^-39) * 2^126
constexpr long double kSmallest = 2.93873587705571876992184134305561419e-39L;  // 2^-128
// Within this relative distance of a limit, the conversion may go either way: strtold rounds to 64 bits
// first.
constexpr long double kEdge = 1e-10L;

// What the range limits say of an answer of the grammar: accepted, refused, or too close to a limit to tell.
struct RealExpectation {
  std::optional<bool> Accepted;
  bool Negative = false;
  long double Magnitude = 0;  // of the decimal value, when accepted
};

// Answers closer than kEdge to a limit are left undecided; the rest follow from the three limits.
std::optional<bool> Within(long double value, long double limit) {
  if (std::fabs(value - limit) <= limit * kEdge) return std::nullopt;
  return value <= limit;
}

RealExpectation ExpectReal(std::string_view answer) {
  size_t i = 0;
  while (answer[i] == ' ') ++i;
  RealExpectation e;
  if (answer[i] == '+' || answer[i] == '-') e.Negative = answer[i++] == '-';
  std::string digits;
  int64_t after_point = 0;
  bool point = false;
  for (; i < answer.size() && answer[i] != 'e' && answer[i] != 'E'; ++i) {
    if (answer[i] == '.') {
      point = true;
    } else {
      if (!(digits.empty() && answer[i] == '0')) digits += answer[i];
      if (point) ++after_point;
    }
  }
  const int64_t exponent = i < answer.size() ? ReadWhole(answer.substr(i + 1)) : 0;
  e.Accepted = false;
  if (exponent < -63 || exponent > 63 || digits.size() > 39) return e;
  const int64_t scale = exponent - after_point;
  if (scale < -74 || scale > 38) return e;
  const std::optional<bool> mantissa_fits =
      Within(std::strtold(digits.empty() ? "0" : digits.c_str(), nullptr), kLargest);
  if (!mantissa_fits || !*mantissa_fits) {
    e.Accepted = mantissa_fits;
    return e;
  }
  const std::string decimal = (digits.empty() ? "0" : digits) + "e" + std::to_string(scale);
  e.Magnitude = std::strtold(decimal.c_str(), nullptr);
  e.Accepted = Within(e.Magnitude, kLargest);
  return e;
}

Conversion<Real> CheckReal(std::string_view answer) {
  const Conversion<Real> c = RealNumberSyntax(answer);
  CheckErrorPosition(answer, c.ErrorPosition, RealGrammar(), "RealNumberSyntax");
  if (!RealGrammar().Matches(answer)) return c;
  const RealExpectation e = ExpectReal(answer);
  if (!e.Accepted) return c;  // too close to a limit to tell
  if (c.Ok() != *e.Accepted) Fail(answer, "RealNumberSyntax: the range limits decided otherwise");
  if (!c.Ok()) return c;
  const double value = c.Value.ToDouble();
  if (value == 0 && std::signbit(value)) Fail(answer, "RealNumberSyntax: a zero with a sign");
  if (value != 0 && (value < 0) != e.Negative) Fail(answer, "RealNumberSyntax: wrong sign");
  const long double magnitude = std::fabs(static_cast<long double>(value));
  // Below the smallest Real the value is 0, above it within half a unit of the 40-bit significand's last
  // place.
  if (e.Magnitude < kSmallest * (1 - kEdge)) {
    if (value != 0) Fail(answer, "RealNumberSyntax: a value below the smallest Real is not 0");
  } else if (e.Magnitude > kSmallest * (1 + kEdge)) {
    if (std::fabs(magnitude - e.Magnitude) > e.Magnitude * std::ldexp(1.0L, -40) * (1 + kEdge))
      Fail(answer, "RealNumberSyntax: the value is not the nearest Real");
  }
  return c;
}

// The acceptance tests of the questions follow the conversion and leave a refused answer's target as it was.
void CheckAcceptance(std::string_view answer, const Conversion<int32_t>& whole,
                     const Conversion<Real>& real) {
  const Real untouched = Real(-7);
  int16_t count = -7;
  if (AcceptCoilCount(answer, count) != (whole.Ok() && (whole.Value == 2 || whole.Value == 3)))
    Fail(answer, "AcceptCoilCount disagrees with the conversion");
  if (count != (whole.Ok() && (whole.Value == 2 || whole.Value == 3) ? whole.Value : -7))
    Fail(answer, "AcceptCoilCount stored the wrong count");
  struct Question {
    const char* Name;
    bool (*Accept)(std::string_view, Real&);
    bool Takes;
  };
  const bool positive = real.Ok() && real.Value > Real();
  const Question questions[] = {
      {"AcceptFieldMax", AcceptFieldMax, positive},
      {"AcceptFrequency", AcceptFrequency, positive},
      {"AcceptPhase", AcceptPhase, real.Ok()},
      {"AcceptOrientation of coil 1", [](std::string_view a, Real& r) { return AcceptOrientation(a, 1, r); },
       real.Ok() && real.Value != OrientationSentinel()},
  };
  for (const Question& q : questions) {
    Real target = untouched;
    if (q.Accept(answer, target) != q.Takes)
      Fail(answer, std::string(q.Name) + " disagrees with the conversion");
    if (target != (q.Takes ? real.Value : untouched))
      Fail(answer, std::string(q.Name) + " stored the wrong value");
  }
}

// Both conversions, and the questions' acceptance of their results.
Conversion<Real> CheckAnswer(std::string_view answer) {
  const Conversion<int32_t> whole = CheckWhole(answer);
  const Conversion<Real> real = CheckReal(answer);
  CheckAcceptance(answer, whole, real);
  return real;
}

// Reads the bytes one after the other, then zeros.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint8_t Next() { return next_ < bytes_.size() ? bytes_[next_++] : 0; }
  std::string Digits(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + Next() % 10);
    return out;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t next_ = 0;
};

// A number of the real grammar in its parts.
struct Written {
  std::string Sign, Whole, Fraction;
  bool Point = false;
  std::optional<int> Exponent;

  std::string Text() const {
    return Sign + Whole + (Point ? "." + Fraction : "") + (Exponent ? "e" + std::to_string(*Exponent) : "");
  }
};

Written NumberFrom(ByteReader& bytes) {
  Written w;
  static const char* const kSigns[] = {"", "+", "-"};
  w.Sign = kSigns[bytes.Next() % 3];
  const int whole = bytes.Next() % 25;
  const uint8_t point = bytes.Next();
  w.Point = point & 1;
  const int fraction = w.Point ? (point >> 1) % 25 : 0;
  const uint8_t exponent = bytes.Next();
  if (exponent & 1) w.Exponent = static_cast<int>(bytes.Next() % 141) - 70;
  w.Whole = bytes.Digits(whole == 0 && !w.Point ? 1 : whole);
  w.Fraction = bytes.Digits(fraction);
  return w;
}

// Other ways of writing the same value. `Same` ones change nothing that the range limits look at, so they
// must also be accepted or refused alike; the others must give the same Real where both are accepted.
struct Variant {
  std::string Text;
  bool Same;
};

std::vector<Variant> VariantsOf(const Written& w) {
  const std::string x = w.Text();
  std::vector<Variant> v = {{" " + x, true}, {"   " + x, true}};
  const std::string mantissa = w.Sign + w.Whole + (w.Point ? "." + w.Fraction : "");
  if (w.Sign.empty()) v.push_back({"+" + x, true});
  if (w.Exponent) {
    const int e = *w.Exponent;
    const std::string sign = e < 0 ? "-" : "+";
    const int magnitude = std::abs(e);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", magnitude);
    v.push_back({mantissa + "E" + std::to_string(e), true});
    v.push_back({mantissa + "e" + sign + "00" + std::to_string(magnitude), true});
    v.push_back({mantissa + "e" + (e < 0 ? "-" : "") + "$" + hex, true});
  } else {
    for (const char* zero : {"E0", "e+0", "e-0", "e$0", "E-$00"}) v.push_back({x + zero, true});
  }
  // A leading zero is no significant digit.
  v.push_back({w.Sign + "0" + w.Whole + (w.Point ? "." + w.Fraction : "") +
                   (w.Exponent ? "e" + std::to_string(*w.Exponent) : ""),
               true});
  // The point moved by one within the digits, the exponent against it: the digits and the scale stay, and
  // where both exponents are in range, so does the outcome.
  const int e = w.Exponent.value_or(0);
  const bool in_range = e >= -63 && e <= 63;
  if (!w.Whole.empty()) {
    Written left = w;
    left.Point = true;
    left.Fraction = w.Whole.back() + w.Fraction;
    left.Whole.pop_back();
    left.Exponent = e + 1;
    v.push_back({left.Text(), in_range && e + 1 <= 63});
  }
  if (w.Point && !w.Fraction.empty()) {
    Written right = w;
    right.Whole += w.Fraction.front();
    right.Fraction.erase(0, 1);
    right.Exponent = e - 1;
    v.push_back({right.Text(), in_range && e - 1 >= -63});
  }
  // Zeros added after the last digit, with or without the exponent against them: the scale changes.
  Written padded = w;
  padded.Point = true;
  padded.Fraction += "00";
  v.push_back({padded.Text(), false});
  if (!w.Point) {
    Written times_ten = w;
    times_ten.Whole += "0";
    times_ten.Exponent = e - 1;
    v.push_back({times_ten.Text(), false});  // "x0e-1"
  }
  return v;
}

void CheckEqualValues(std::span<const uint8_t> input) {
  ByteReader bytes(input);
  const Written w = NumberFrom(bytes);
  const std::string x = w.Text();
  const Conversion<Real> base = CheckAnswer(x);
  for (const Variant& variant : VariantsOf(w)) {
    const Conversion<Real> c = CheckReal(variant.Text);
    if (variant.Same && c.Ok() != base.Ok()) Fail(variant.Text, "accepted or refused unlike \"" + x + "\"");
    if (c.Ok() && base.Ok() && c.Value != base.Value)
      Fail(variant.Text, "a Real other than that of \"" + x + "\"");
  }
  // The other sign: the negated value, and a zero that stays without a sign.
  Written other = w;
  other.Sign = w.Sign == "-" ? "" : "-";
  const Conversion<Real> negated = RealNumberSyntax(other.Text());
  if (negated.Ok() != base.Ok() || (base.Ok() && negated.Value != -base.Value))
    Fail(other.Text(), "not the negation of \"" + x + "\"");
}

}  // namespace

void CheckAnswerSyntax(std::span<const uint8_t> input) {
  static const bool started = (StartUp(), true);  // the orientation sentinel in the coil table
  (void)started;
  const std::string_view raw(reinterpret_cast<const char*>(input.data()),
                             std::min(input.size(), kLongestAnswer));
  CheckAnswer(raw);
  CheckEqualValues(input);
}

}  // namespace vorti::fuzz
