// JSON text written as it goes: objects, arrays, keys and values, with the commas and the layout between
// them. Every JSON of the project comes from here, so that each escapes and writes numbers alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorti::classroom {

// How a number is written.
enum class Digits {
  Shortest,  // the fewest significant digits that read back as the double: a value as it was given
  Twelve,    // 12 significant digits, the precision of the program's own numbers
  Six,       // 6, for a person to read
};

// How a container lays out its members: one a line, indented by two blanks a level ("Lines"), or all on the
// line of its opening bracket, ", " between them ("Inline"). A container inside an inline one is inline.
enum class Layout { Inline, Lines };

class JsonWriter {
 public:
  JsonWriter& BeginObject(Layout layout = Layout::Inline);
  JsonWriter& EndObject();
  JsonWriter& BeginArray(Layout layout = Layout::Inline);
  JsonWriter& EndArray();
  // In an object, before each of its values.
  JsonWriter& Key(std::string_view key);

  // UTF-8, written as it is but for what JSON must escape: the quote, the backslash and the control
  // characters (\n, \t and the like by name, the rest as \u00XX).
  JsonWriter& String(std::string_view text);
  // Finite numbers in the plainest form of their digits ("50", "0.02", "1e-07", "1.5e+20", printf's %g or
  // the shortest digits placed the same way); what JSON cannot hold (infinities, NaN) is null.
  JsonWriter& Number(double x, Digits digits = Digits::Shortest);
  JsonWriter& Number(int64_t n);
  JsonWriter& Number(int n) { return Number(static_cast<int64_t>(n)); }
  // null for none.
  JsonWriter& Number(const std::optional<double>& x, Digits digits);
  JsonWriter& Bool(bool b);
  JsonWriter& Null();

  // The text, once every container has ended (std::logic_error otherwise, as for a value with no key in an
  // object or a key outside one).
  std::string Take();

 private:
  struct Level {
    bool Object = false;
    bool Lines = false;
    int Members = 0;
  };
  // Before a value or a key: the separator and the layout's line break.
  void Separate(bool is_key);
  void Quote(std::string_view text);
  void Begin(bool object, Layout layout);
  void End(bool object);

  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// The number as JsonWriter writes it, for texts that show the same digits.
std::string NumberText(double x, Digits digits);

}  // namespace vorti::classroom
