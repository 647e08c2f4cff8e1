#include "textui/answer_syntax.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/decimal.h"
#include "core/state.h"

namespace vorti {
namespace {

constexpr int kMaxExponent = 63;
constexpr int64_t kMinScale = -74;
constexpr int64_t kMaxScale = 38;
// A mantissa of 40 significant digits is at least 10^39, beyond the largest Real (about 1.7e38).
constexpr int kMaxMantissaDigits = 39;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The position, counted from 1, of the character at index i; one past the end when i is the end.
int PositionOf(size_t i) {
  return static_cast<int>(i) + 1;
}

size_t SkipBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

struct WholeScan {
  bool SyntaxOk = false;
  bool InRange = false;  // fits 32 signed bits
  int32_t Value = 0;
};

// A whole number from index i: an optional sign, then decimal digits or "$" and hexadecimal digits; i ends
// on the first character that is not part of it. The magnitude saturates just above what 32 bits hold, so
// that no count of digits can wrap it round into range.
WholeScan ScanWholeNumber(std::string_view s, size_t& i) {
  constexpr uint64_t kSaturated = uint64_t{1} << 32;
  WholeScan scan;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  size_t first = i;
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    int digit = base == 16 ? HexValue(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
    if (digit < 0) break;
    magnitude = std::min(magnitude * base + static_cast<uint64_t>(digit), kSaturated);
  }
  if (i == first) return scan;
  scan.SyntaxOk = true;
  uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) return scan;
  scan.InRange = true;
  scan.Value =
      static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
  return scan;
}

}  // namespace

Conversion<int32_t> WholeNumberSyntax(std::string_view answer) {
  Conversion<int32_t> result;
  size_t i = SkipBlanks(answer);
  WholeScan scan = ScanWholeNumber(answer, i);
  if (!scan.SyntaxOk || i < answer.size()) {
    result.ErrorPosition = PositionOf(i);
  } else if (!scan.InRange) {
    result.ErrorPosition = PositionOf(answer.size());
  } else {
    result.Value = scan.Value;
  }
  return result;
}

Conversion<Real> RealNumberSyntax(std::string_view answer) {
  Conversion<Real> result;
  size_t i = SkipBlanks(answer);
  bool negative = false;
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) negative = answer[i++] == '-';

  // The mantissa's significant digits, the point skipped; a 40th one is a range failure already.
  std::array<char, kMaxMantissaDigits> digits{};
  int64_t significant = 0;
  int64_t after_point = 0;
  bool any_digit = false, point = false;
  for (; i < answer.size(); ++i) {
    char c = answer[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    any_digit = true;
    if (point) ++after_point;
    if (significant == 0 && c == '0') continue;
    if (significant < kMaxMantissaDigits) digits[static_cast<size_t>(significant)] = c;
    ++significant;
  }
  if (!any_digit && !point) {
    result.ErrorPosition = PositionOf(i);
    return result;
  }

  int32_t exponent = 0;
  bool exponent_in_range = true;
  if (i < answer.size() && (answer[i] == 'E' || answer[i] == 'e')) {
    ++i;
    WholeScan scan = ScanWholeNumber(answer, i);
    if (!scan.SyntaxOk) {
      result.ErrorPosition = PositionOf(i);
      return result;
    }
    exponent_in_range = scan.InRange && scan.Value >= -kMaxExponent && scan.Value <= kMaxExponent;
    exponent = scan.Value;
  }
  if (i < answer.size()) {
    result.ErrorPosition = PositionOf(i);
    return result;
  }

  // The range limits, checked without the conversion that would end the program on an overflow.
  const int range_failure = PositionOf(answer.size());
  if (!exponent_in_range || significant > kMaxMantissaDigits) {
    result.ErrorPosition = range_failure;
    return result;
  }
  std::string_view mantissa(digits.data(), static_cast<size_t>(significant));
  Real ignored;
  if (!TryDecimalToReal(false, mantissa, 0, ignored)) {
    result.ErrorPosition = range_failure;
    return result;
  }
  int64_t scale = exponent - after_point;
  if (scale < kMinScale || scale > kMaxScale) {
    result.ErrorPosition = range_failure;
    return result;
  }
  // Trailing zeros into the scale, so that "90", "90.0" and "9e1" hand the same digits over.
  while (!mantissa.empty() && mantissa.back() == '0') {
    mantissa.remove_suffix(1);
    ++scale;
  }
  if (!TryDecimalToReal(negative, mantissa, static_cast<int>(scale), result.Value)) {
    result.ErrorPosition = range_failure;
  }
  return result;
}

bool AcceptCoilCount(std::string_view answer, int16_t& count) {
  Conversion<int32_t> c = WholeNumberSyntax(answer);
  if (!c.Ok() || (c.Value != 2 && c.Value != 3)) return false;
  count = static_cast<int16_t>(c.Value);
  return true;
}

bool AcceptOrientation(std::string_view answer, int coil, Real& orientation) {
  Conversion<Real> c = RealNumberSyntax(answer);
  // Coil 1 meets the sentinel in index 0, so it is refused only for 10001.1 itself.
  if (!c.Ok() || c.Value == State.CoilOrientationDeg[coil - 1]) return false;
  orientation = c.Value;
  return true;
}

bool AcceptFieldMax(std::string_view answer, Real& field_max) {
  Conversion<Real> c = RealNumberSyntax(answer);
  if (!c.Ok() || !(c.Value > Real())) return false;
  field_max = c.Value;
  return true;
}

bool AcceptFrequency(std::string_view answer, Real& frequency) {
  Conversion<Real> c = RealNumberSyntax(answer);
  if (!c.Ok() || !(c.Value > Real())) return false;
  frequency = c.Value;
  return true;
}

bool AcceptPhase(std::string_view answer, Real& phase) {
  Conversion<Real> c = RealNumberSyntax(answer);
  if (!c.Ok()) return false;
  phase = c.Value;
  return true;
}

}  // namespace vorti
