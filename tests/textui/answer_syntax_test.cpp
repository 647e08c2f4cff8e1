#include "textui/answer_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/decimal.h"
#include "core/state.h"

namespace vorti {
namespace {

enum class Question { kCount, kOrientation1, kOrientation2, kOrientation3, kFieldMax, kFrequency, kPhase };

const char* Name(Question q) {
  switch (q) {
    case Question::kCount:
      return "coil count";
    case Question::kOrientation1:
      return "orientation of coil 1";
    case Question::kOrientation2:
      return "orientation of coil 2";
    case Question::kOrientation3:
      return "orientation of coil 3";
    case Question::kFieldMax:
      return "field maximum";
    case Question::kFrequency:
      return "frequency";
    case Question::kPhase:
      return "initial argument";
  }
  return "";
}

struct AnswerCase {
  Question question;
  std::string answer;
  bool accepted;
  std::optional<Real> value = std::nullopt;  // checked when given
};

// Coil 1 lies at 90 degrees and coil 2 at 0, so coil 2 is compared with 90 and coil 3 with 0; coil 1 meets
// the sentinel.
class AnswerSyntaxTest : public testing::Test {
 protected:
  void SetUp() override {
    StartUp();
    State.CoilOrientationDeg[1] = Real(90);
    State.CoilOrientationDeg[2] = Real(0);
  }
};

// Asks the question; a refused answer must leave the marker in the out parameter.
bool Ask(const AnswerCase& c, Real& value) {
  const Real marker = Real(-777);
  value = marker;
  bool accepted = false;
  switch (c.question) {
    case Question::kCount: {
      int16_t count = -7;
      accepted = AcceptCoilCount(c.answer, count);
      if (accepted) {
        value = Real(count);
      } else {
        EXPECT_EQ(count, -7) << c.answer;
      }
      return accepted;
    }
    case Question::kOrientation1:
      accepted = AcceptOrientation(c.answer, 1, value);
      break;
    case Question::kOrientation2:
      accepted = AcceptOrientation(c.answer, 2, value);
      break;
    case Question::kOrientation3:
      accepted = AcceptOrientation(c.answer, 3, value);
      break;
    case Question::kFieldMax:
      accepted = AcceptFieldMax(c.answer, value);
      break;
    case Question::kFrequency:
      accepted = AcceptFrequency(c.answer, value);
      break;
    case Question::kPhase:
      accepted = AcceptPhase(c.answer, value);
      break;
  }
  if (!accepted) {
    EXPECT_EQ(value, marker) << c.answer;
  }
  return accepted;
}

Real Dec(std::string_view digits, int scale) {
  return DecimalToReal(false, digits, scale);
}

const std::string k38Zeros(38, '0');
// The largest Real written out, and that plus half its last place, which rounds beyond it.
const std::string kLargest = "170141183460314489226776631181521715200";
const std::string kOverflowTie = "170141183460391860479231967448702910464";

TEST_F(AnswerSyntaxTest, EachQuestionAcceptsItsAnswers) {
  using Q = Question;
  const AnswerCase cases[] = {
      // The coil count: a whole number, 2 or 3.
      {Q::kCount, "2", true, Real(2)},
      {Q::kCount, " 3", true, Real(3)},
      {Q::kCount, "+3", true, Real(3)},
      {Q::kCount, "03", true, Real(3)},
      {Q::kCount, "$3", true, Real(3)},
      {Q::kCount, "   $00000002", true, Real(2)},
      {Q::kCount, "2.0", false},
      {Q::kCount, "3 ", false},
      {Q::kCount, "3e0", false},
      {Q::kCount, "1", false},
      {Q::kCount, "4", false},
      {Q::kCount, "-2", false},
      {Q::kCount, "0", false},
      {Q::kCount, "", false},
      {Q::kCount, "   ", false},
      {Q::kCount, "\t3", false},
      {Q::kCount, "+", false},
      {Q::kCount, "+-3", false},
      {Q::kCount, "$", false},
      {Q::kCount, "$g", false},
      {Q::kCount, "$a", false},
      // 2 plus 2^32 would be 2 again in 32 bits: it must fail, not wrap.
      {Q::kCount, "4294967298", false},
      {Q::kCount, "$100000003", false},
      {Q::kCount, std::string(200, '9'), false},
      // The orientation of coil 1: anything but the sentinel's value, however written.
      {Q::kOrientation1, "10001.1", false},
      {Q::kOrientation1, "1.00011e4", false},
      {Q::kOrientation1, "10001.1000000001", false},  // closer to it than half a last place
      {Q::kOrientation1, "10001.10000001", true, Dec("1000110000001", -8)},
      {Q::kOrientation1, "0", true, Real()},
      {Q::kOrientation1, "-0", true, Real()},
      {Q::kOrientation1, "90", true, Real(90)},
      // Coil 2 after coil 1 at 90; coil 3 after coil 2 at 0.
      {Q::kOrientation2, "90", false},
      {Q::kOrientation2, "90.0", false},
      {Q::kOrientation2, "+90", false},
      {Q::kOrientation2, "9e1", false},
      {Q::kOrientation2, "90.", false},
      {Q::kOrientation2, "-90", true, Real(-90)},
      {Q::kOrientation2, "450", true, Real(450)},
      {Q::kOrientation3, "90", true, Real(90)},  // the same as coil 1 is allowed
      {Q::kOrientation3, "-0", false},
      {Q::kOrientation3, "0e10", false},
      {Q::kOrientation3, "360", true, Real(360)},
      {Q::kOrientation3, "180", true, Real(180)},
      // The field maximum: above 0, within the Reals.
      {Q::kFieldMax, "0", false},
      {Q::kFieldMax, "-5", false},
      {Q::kFieldMax, ".", false},
      {Q::kFieldMax, "-.", false},
      {Q::kFieldMax, "1e-39", false},    // converts to 0
      {Q::kFieldMax, "2.9e-39", false},  // so does this, just under the smallest Real
      {Q::kFieldMax, "3e-39", true, Dec("3", -39)},
      {Q::kFieldMax, "1e-3", true, Dec("1", -3)},
      {Q::kFieldMax, "1.5E2", true, Real(150)},
      {Q::kFieldMax, "1.7e38", true, Dec("17", 37)},
      {Q::kFieldMax, "+.5", true, Dec("5", -1)},
      {Q::kFieldMax, "2e38", false},
      {Q::kFieldMax, "1e63", false},
      {Q::kFieldMax, "1e64", false},
      {Q::kFieldMax, "2,5", false},
      {Q::kFieldMax, "5 A/m", false},
      {Q::kFieldMax, "1.2.3", false},
      {Q::kFieldMax, "1e5.0", false},
      {Q::kFieldMax, "e5", false},
      {Q::kFieldMax, "1e", false},
      {Q::kFieldMax, "1e+", false},
      {Q::kFieldMax, "1e$A", true, Dec("1", 10)},  // the exponent is a whole number, hexadecimal too
      {Q::kFieldMax, "0x10", false},
      // The frequency: the same limits.
      {Q::kFrequency, "50", true, Real(50)},
      {Q::kFrequency, "0.0000001", true, Dec("1", -7)},
      {Q::kFrequency, "0", false},
      {Q::kFrequency, "-50", false},
      {Q::kFrequency, "50Hz", false},
      // The initial argument: anything that converts.
      {Q::kPhase, "-720", true, Real(-720)},
      {Q::kPhase, "0", true, Real()},
      {Q::kPhase, ".", true, Real()},
      {Q::kPhase, "-.", true, Real()},
      {Q::kPhase, ".e5", true, Real()},
      {Q::kPhase, "1e30", true, Dec("1", 30)},
      {Q::kPhase, "1e-$3F", true, Real()},  // 1e-63, below the smallest Real
      {Q::kPhase, "1e-75", false},          // the exponent lies within -63..63
      {Q::kPhase, "1e-64", false},
      {Q::kPhase, "", false},
      {Q::kPhase, "-", false},
      {Q::kPhase, "+", false},
      {Q::kPhase, "$10", false},  // the mantissa is decimal only
      // The scale, exponent less digits after the point, lies within -74..38, whatever the value.
      {Q::kPhase, "0e38", true, Real()},
      {Q::kPhase, "0e39", false},
      {Q::kPhase, "0.1e39", true, Dec("1", 38)},
      {Q::kPhase, "0.00000000001e-63", true, Real()},  // scale -74
      {Q::kPhase, "0.000000000001e-63", false},        // scale -75
      {Q::kPhase, std::string(28, '1') + "." + std::string(11, '1') + "e-63", true,
       Dec(std::string(39, '1'), -74)},
      // The mantissa, read as one whole number, stays within the Reals: at most 39 significant digits.
      {Q::kPhase, kLargest, true, Real::Largest()},
      {Q::kPhase, "-" + kLargest + "e-38", true, -Dec(kLargest, -38)},
      {Q::kPhase, kOverflowTie, false},
      {Q::kPhase, kOverflowTie + "e-30", false},
      {Q::kPhase, std::string(39, '9') + "e-30", false},
      {Q::kPhase, "1" + std::string(39, '0') + "e-39", false},  // 40 digits, all but the first zeros
      {Q::kPhase, "1" + k38Zeros + ".0", false},                // the point does not save it
      {Q::kPhase, std::string(60, '0') + "1" + k38Zeros, true, Dec("1", 38)},  // leading zeros do not count
      {Q::kPhase, "0." + std::string(30, '0') + "1", true, Dec("1", -31)},
      {Q::kPhase, std::string(300, '1'), false},
  };
  for (const AnswerCase& c : cases) {
    Real value;
    bool accepted = Ask(c, value);
    EXPECT_EQ(accepted, c.accepted) << Name(c.question) << " \"" << c.answer << "\"";
    if (accepted && c.value) {
      EXPECT_EQ(value, *c.value) << Name(c.question) << " \"" << c.answer << "\"";
    }
  }
}

TEST(AnswerSyntaxValueTest, EqualValuesWrittenDifferentlyConvertEqually) {
  for (const char* ninety : {"90", "90.0", "+90", "9e1", "90.", "  0090", "900e-1", ".9E+2", "9000000e-5"}) {
    Conversion<Real> c = RealNumberSyntax(ninety);
    EXPECT_TRUE(c.Ok()) << ninety;
    EXPECT_EQ(c.Value, Real(90)) << ninety;
  }
  for (const char* zero : {"0", "-0", ".", "-.", "-0.000e-20", "-1e-40", "-2.9e-39"}) {
    Conversion<Real> c = RealNumberSyntax(zero);
    EXPECT_TRUE(c.Ok()) << zero;
    EXPECT_TRUE(c.Value.IsZero()) << zero;
    EXPECT_FALSE(std::signbit(c.Value.ToDouble())) << zero;
  }
  EXPECT_EQ(RealNumberSyntax("10001.1").Value, OrientationSentinel());
  EXPECT_EQ(RealNumberSyntax("-1.5").Value, -RealNumberSyntax("1.5").Value);
}

TEST(AnswerSyntaxValueTest, WholeNumbersFillThirtyTwoBits) {
  EXPECT_EQ(WholeNumberSyntax("2147483647").Value, 2147483647);
  EXPECT_EQ(WholeNumberSyntax("-2147483648").Value, -2147483647 - 1);
  EXPECT_EQ(WholeNumberSyntax("-$80000000").Value, -2147483647 - 1);
  EXPECT_EQ(WholeNumberSyntax("$7fffFFFF").Value, 2147483647);
  EXPECT_EQ(WholeNumberSyntax("-$1f").Value, -31);
}

// The position of the first character that the syntax does not allow; one past the end for an answer that
// stops too early or a number out of range.
TEST(AnswerSyntaxValueTest, ErrorPositions) {
  const struct {
    const char* answer;
    int whole;
    int real;
  } cases[] = {
      {"3", 0, 0},           {"", 1, 1},           {"   ", 4, 4},
      {"3 ", 2, 2},          {"  2.0", 4, 0},      {"2,5", 2, 2},
      {"+", 2, 2},           {"$g", 2, 1},         {" $1G", 4, 2},
      {"\t1", 1, 1},         {"e5", 1, 1},         {"1e", 2, 3},
      {"1e+$", 2, 5},        {"1.2.3", 2, 4},      {"5 A/m", 2, 2},
      {"2147483648", 11, 0}, {"$80000000", 10, 1}, {"2e38", 2, 5},
      {"1e64", 2, 5},        {"1e-64x", 2, 6},  // a character not allowed comes before the range
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeNumberSyntax(c.answer).ErrorPosition, c.whole) << "whole \"" << c.answer << "\"";
    EXPECT_EQ(RealNumberSyntax(c.answer).ErrorPosition, c.real) << "real \"" << c.answer << "\"";
  }
}

}  // namespace
}  // namespace vorti
