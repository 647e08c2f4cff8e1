#include "analysis/number_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

// The floating-point conversions where the standard library has them (libstdc++), being free of the locale;
// printf and strtod where it has not (Emscripten's libc++, whose C library knows no locale but C's).
// VORTI_NUMBER_TEXT_PRINTF takes the second way anywhere, for its test.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L && !defined(VORTI_NUMBER_TEXT_PRINTF)
#define VORTI_FLOATING_TO_CHARS 1
#endif

namespace vorti::analysis {
namespace {

enum class Form { Scientific, General, Fixed };

// Correctly rounded either way.
std::string Format(double x, Form form, int precision) {
  char text[400];  // %.17f of the largest double has 309 digits before the point
#ifdef VORTI_FLOATING_TO_CHARS
  const std::chars_format format = form == Form::Scientific ? std::chars_format::scientific
                                   : form == Form::General  ? std::chars_format::general
                                                            : std::chars_format::fixed;
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x, format, precision);
  if (r.ec != std::errc()) return "nan";
  return std::string(text, r.ptr);
#else
  const char* format = form == Form::Scientific ? "%.*e" : form == Form::General ? "%.*g" : "%.*f";
  const int n = std::snprintf(text, sizeof text, format, precision, x);
  if (n < 0 || static_cast<size_t>(n) >= sizeof text) return "nan";
  return std::string(text, static_cast<size_t>(n));
#endif
}

}  // namespace

std::string ShortestScientific(double x) {
  std::string text;
  for (int precision = 0; precision <= 16; ++precision) {
    text = Format(x, Form::Scientific, precision);
    if (ParseDouble(text) == x) break;
  }
  return text;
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
#ifdef VORTI_FLOATING_TO_CHARS
  double value = 0;
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ptr != text.data() + text.size()) return std::nullopt;
  // Out of range: from_chars leaves value alone where strtod would give infinity or 0.
  if (r.ec != std::errc()) return std::nullopt;
  return value;
#else
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
#endif
}

}  // namespace vorti::analysis
