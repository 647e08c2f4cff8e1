/*
 * Builds JSON in one string while a stack of open containers tells what may come next. Each key
 * and value first passes Separate, which writes the comma, line break and indent, and throws
 * std::logic_error where the order would break the JSON. Key leaves a flag that the next value
 * clears, Begin and End push and pop the stack, and Take hands the text over once the stack is
 * empty.
 */
#include "classroom/json_writer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "analysis/failure.h"
#include "analysis/number_text.h"

namespace vorti::classroom {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The shortest digits, in a plain decimal from 1e-5 up to 1e15 and in the exponent form beyond, as printf's
// %g places them (which would take the exponent form from 1e6 on at 6 digits).
std::string Plainest(double x) {
  // Also catches -0.0, which is written without its sign.
  if (x == 0) return "0";
  const std::string scientific = analysis::ShortestScientific(x);
  const size_t e = scientific.find('e');
  const int exponent = analysis::ScientificExponent(scientific);
  if (exponent < -5 || exponent >= 15) return scientific;
  // d.ddd: the digits after the point, less the exponent, are the decimals of the plain form.
  const size_t point = scientific.find('.');
  // 123.45 has 4 digits after the point and exponent 2, so 2 decimals; 1500 is 1.5 with exponent
  // 3, so none; 0.02 is 2 with exponent -2 and no point, so 0 + 2 = 2 decimals.
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(e - point - 1);
  return analysis::Fixed(x, decimals > exponent ? decimals - exponent : 0);
}

}  // namespace

std::string NumberText(double x, Digits digits) {
  // Holds for the text report as well, where a result that is not finite reads "null".
  if (!std::isfinite(x)) return "null";
  switch (digits) {
    case Digits::Twelve:
      return analysis::Significant(x, 12);
    case Digits::Six:
      return analysis::Significant(x, 6);
    case Digits::Shortest:
      break;
  }
  return Plainest(x);
}

void JsonWriter::Separate(bool is_key) {
  if (levels_.empty()) {
    // The top takes a single value, so any text already there means a second one.
    if (!out_.empty() || is_key)
      analysis::Fail<std::logic_error>("JsonWriter: a second value, or a key, at the top");
    return;
  }
  Level& level = levels_.back();
  // The key has already written the separator and counted the member, so its value adds neither.
  if (after_key_) {
    if (is_key) analysis::Fail<std::logic_error>("JsonWriter: a key after a key");
    after_key_ = false;
    return;
  }
  if (level.Object && !is_key)
    analysis::Fail<std::logic_error>("JsonWriter: a value in an object without its key");
  if (!level.Object && is_key) analysis::Fail<std::logic_error>("JsonWriter: a key in an array");
  if (level.Members > 0) out_ += level.Lines ? "," : ", ";
  if (level.Lines) {
    out_ += '\n';
    int depth = 0;
    // Only levels laid out in lines indent, the current one included: a member of an array in an
    // object, both in lines, starts after 4 blanks.
    for (const Level& l : levels_) depth += l.Lines ? 1 : 0;
    out_.append(static_cast<size_t>(2 * depth), ' ');
  }
  ++level.Members;
}

void JsonWriter::Begin(bool object, Layout layout) {
  // Before the push, since the new container is itself a member of the one around it.
  Separate(false);
  const bool inside_inline = !levels_.empty() && !levels_.back().Lines;
  levels_.push_back({object, layout == Layout::Lines && !inside_inline, 0});
  out_ += object ? '{' : '[';
}

void JsonWriter::End(bool object) {
  // The empty stack is tested first, as back() on it would be undefined.
  if (levels_.empty() || levels_.back().Object != object || after_key_)
    analysis::Fail<std::logic_error>(
        "JsonWriter: an end that matches no beginning, or a key without its value");
  // A copy, because a reference would dangle after the pop.
  const Level level = levels_.back();
  levels_.pop_back();
  // An empty container closes on its own line, as []. Otherwise the indent is counted after the
  // pop, which aligns the bracket with the line that opened it.
  if (level.Lines && level.Members > 0) {
    out_ += '\n';
    int depth = 0;
    for (const Level& l : levels_) depth += l.Lines ? 1 : 0;
    out_.append(static_cast<size_t>(2 * depth), ' ');
  }
  out_ += object ? '}' : ']';
}

JsonWriter& JsonWriter::BeginObject(Layout layout) {
  Begin(true, layout);
  return *this;
}
JsonWriter& JsonWriter::EndObject() {
  End(true);
  return *this;
}
JsonWriter& JsonWriter::BeginArray(Layout layout) {
  Begin(false, layout);
  return *this;
}
JsonWriter& JsonWriter::EndArray() {
  End(false);
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  // Checks the place of the key, not its name: a repeated key is written again.
  Separate(true);
  Quote(key);
  out_ += ": ";
  after_key_ = true;
  return *this;
}

void JsonWriter::Quote(std::string_view text) {
  out_ += '"';
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters below.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out_ += "\\u00";
          out_ += kHex[byte >> 4];
          out_ += kHex[byte & 15];
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
}

JsonWriter& JsonWriter::String(std::string_view text) {
  Separate(false);
  Quote(text);
  return *this;
}

JsonWriter& JsonWriter::Number(double x, Digits digits) {
  Separate(false);
  out_ += NumberText(x, digits);
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t n) {
  Separate(false);
  char text[24];
  // The longest value, the lowest int64_t, takes 20 characters, so the conversion cannot run out
  // of room. to_chars writes no terminating zero, hence the end pointer.
  out_.append(text, std::to_chars(text, text + sizeof text, n).ptr);
  return *this;
}

JsonWriter& JsonWriter::Number(const std::optional<double>& x, Digits digits) {
  return x ? Number(*x, digits) : Null();
}

JsonWriter& JsonWriter::Bool(bool b) {
  Separate(false);
  out_ += b ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate(false);
  out_ += "null";
  return *this;
}

std::string JsonWriter::Take() {
  if (!levels_.empty() || out_.empty()) analysis::Fail<std::logic_error>("JsonWriter: the text is not whole");
  std::string text = std::move(out_);
  // A moved-from string has no specified content, and Separate relies on an empty one to accept
  // the next text's first value.
  out_.clear();
  return text;
}

}  // namespace vorti::classroom
