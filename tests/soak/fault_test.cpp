// Faults typed into the dialog: answers of every length up to and past what a line holds, and every byte in
// every position of an answer. Only what a question accepts lands in the coil table.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/state.h"
#include "tests/support/test_host.h"
#include "textui/answer_syntax.h"
#include "textui/title_and_input.h"

namespace vorti {
namespace {

constexpr size_t kLineLimit = 126;

// The coil table after a dialog, for comparing whole tables.
struct Table {
  int16_t Count = 0;
  Real Orientation[4], FieldMax[4], Frequency[4], Phase[4];

  static Table FromState() {
    Table t;
    t.Count = State.CoilCount;
    for (int k = 0; k < 4; ++k) {
      t.Orientation[k] = State.CoilOrientationDeg[k];
      t.FieldMax[k] = State.CoilFieldMax[k];
      t.Frequency[k] = State.CoilFrequency[k];
      t.Phase[k] = State.CoilPhaseDeg[k];
    }
    return t;
  }
};

::testing::AssertionResult SameTable(const Table& a, const Table& b) {
  if (a.Count != b.Count)
    return ::testing::AssertionFailure() << "coil count " << a.Count << " vs " << b.Count;
  for (int k = 0; k < 4; ++k) {
    if (a.Orientation[k] != b.Orientation[k] || a.FieldMax[k] != b.FieldMax[k] ||
        a.Frequency[k] != b.Frequency[k] || a.Phase[k] != b.Phase[k])
      return ::testing::AssertionFailure() << "coil " << k << ": field maximum " << a.FieldMax[k].ToDouble()
                                           << " vs " << b.FieldMax[k].ToDouble();
  }
  return ::testing::AssertionSuccess();
}

// The dialog on a fresh machine and state, with these keys; the table it fills.
Table RunDialog(std::string_view keys) {
  TestHost host;
  StartUp();
  host.Type(keys);
  TitleAndInput();
  return Table::FromState();
}

// The lines that ReadLine makes of these keys, by the console's rules: at most 126 characters, Backspace and
// Ctrl-S take one back, Esc and Ctrl-A all, Ctrl-D and Ctrl-F copy from the line before, a 0 takes the next
// key as its code, other control keys and DEL do nothing.
std::vector<std::string> LinesOf(std::string_view keys) {
  std::vector<std::string> lines;
  std::string line, before;
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto key = static_cast<uint8_t>(keys[i]);
    if (key == KeyCharacter::Enter) {
      lines.push_back(line);
      before = line;
      line.clear();
    } else if (key == 0) {
      ++i;
    } else if (key == KeyCharacter::Backspace || key == KeyCharacter::Ctrl('S')) {
      if (!line.empty()) line.pop_back();
    } else if (key == KeyCharacter::Esc || key == KeyCharacter::Ctrl('A')) {
      line.clear();
    } else if (key == KeyCharacter::Ctrl('D')) {
      if (line.size() < before.size()) line += before[line.size()];
    } else if (key == KeyCharacter::Ctrl('F')) {
      if (line.size() < before.size()) line += before.substr(line.size());
    } else if (key >= 32 && key != 127 && line.size() < kLineLimit) {
      line += static_cast<char>(key);
    }
  }
  return lines;
}

// The table that the dialog's rules make of these lines: every question takes the first of the lines still to
// come that its test accepts. Nothing when the lines run out first.
std::optional<Table> TableOf(const std::vector<std::string>& lines) {
  Table t;
  t.Orientation[0] = OrientationSentinel();
  size_t next = 0;
  bool answered = true;
  auto ask = [&](auto accept) {
    while (next < lines.size() && !accept(lines[next])) ++next;
    answered = answered && next < lines.size();
    ++next;
  };
  ask([&](const std::string& a) { return AcceptCoilCount(a, t.Count); });
  for (int k = 1; k <= t.Count; ++k) {
    ask([&](const std::string& a) {
      const Conversion<Real> c = RealNumberSyntax(a);
      if (!c.Ok() || c.Value == t.Orientation[k - 1]) return false;
      t.Orientation[k] = c.Value;
      return true;
    });
    ask([&](const std::string& a) { return AcceptFieldMax(a, t.FieldMax[k]); });
    ask([&](const std::string& a) { return AcceptFrequency(a, t.Frequency[k]); });
    ask([&](const std::string& a) { return AcceptPhase(a, t.Phase[k]); });
  }
  if (!answered) return std::nullopt;
  return t;
}

struct Shape {
  const char* Name;
  std::string (*Answer)(size_t length);
  // The field maximum it gives when the whole answer is read, or 0 when it is refused.
  Real (*Value)(size_t length);
};

// Blanks and a 7 at the end: the 7 is lost past 126 characters, and an answer of blanks is refused.
std::string BlanksThenSeven(size_t length) {
  return length == 0 ? "" : std::string(length - 1, ' ') + "7";
}
Real SevenIfRead(size_t length) {
  return length >= 1 && length <= kLineLimit ? Real(7) : Real();
}
// A 1 and zeros: a mantissa of 40 digits or more is beyond the largest Real.
std::string PowerOfTen(size_t length) {
  return length == 0 ? "" : "1" + std::string(length - 1, '0');
}
Real PowerOfTenIfInRange(size_t length) {
  return length >= 1 && length <= 39 ? DecimalToReal(false, "1", static_cast<int>(length) - 1) : Real();
}

void PrintTo(const Shape& shape, std::ostream* out) {
  *out << shape.Name;
}

class AnswerLengthTest : public ::testing::TestWithParam<Shape> {};

// Answers of every length up to and past the 126 characters of a line, as coil 1's field maximum: a refused
// one is followed by a 5, and the answers after it land where they belong.
TEST_P(AnswerLengthTest, EveryLength) {
  for (size_t length = 0; length <= 2 * kLineLimit; ++length) {
    const std::string answer = GetParam().Answer(length);
    const Table t = RunDialog("2\r0\r" + answer + "\r5\r50\r0\r90\r10\r50\r90\r");
    const Real value = GetParam().Value(length);
    EXPECT_EQ(t.FieldMax[1], value.IsZero() ? Real(5) : value) << "length " << length;
    EXPECT_EQ(t.Frequency[1], Real(value.IsZero() ? 50 : 5)) << "length " << length;
    EXPECT_EQ(t.FieldMax[2], Real(10)) << "length " << length;
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, AnswerLengthTest,
                         ::testing::Values(Shape{"BlanksThenSeven", BlanksThenSeven, SevenIfRead},
                                           Shape{"PowerOfTen", PowerOfTen, PowerOfTenIfInRange}),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                           return std::string(shape.param.Name);
                         });

// Every byte from 0 to 255 before, between and after the two digits of an answer, at the coil count and at
// coil 1's field maximum: the dialog's table is what the console's and the questions' rules make of the keys,
// and answers enough follow that every question ends up answered.
TEST(FaultTest, EveryByteInEveryPosition) {
  const std::string tail = "7\r7\r7\r0\r90\r10\r50\r90\r1\r1\r1\r1\r1\r1\r1\r1\r";
  struct Question {
    const char* Name;
    std::string Before;  // the keys of the answers asked before it
    std::string Answer;
  };
  const Question questions[] = {{"coil count", "", "23"}, {"field maximum", "2\r10\r", "45"}};
  for (const Question& q : questions)
    for (int byte = 0; byte < 256; ++byte)
      for (size_t at = 0; at <= q.Answer.size(); ++at) {
        std::string answer = q.Answer;
        answer.insert(at, 1, static_cast<char>(byte));
        const std::string keys = q.Before + answer + "\r3\r3\r" + tail;
        const std::optional<Table> want = TableOf(LinesOf(keys));
        ASSERT_TRUE(want) << "the keys must answer every question: byte " << byte << " at " << at;
        EXPECT_TRUE(SameTable(RunDialog(keys), *want)) << q.Name << ", byte " << byte << " at " << at;
      }
}

}  // namespace
}  // namespace vorti
