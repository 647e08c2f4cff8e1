// The screen in words, as the page's text of the screen reads it: the console and the graphics kernel draw
// on the machine as the program does, and the test reads it at the wait for a key.
#include "hosts/web/screen_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/graphics_kernel.h"
#include "platform/text_console.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

struct QuestionCase {
  const char* Name;
  int Column, Row;     // 1-based, where the prompt is written
  const char* Prompt;  // code page 437
  const char* Typed;   // before the wait
  int LineRow;         // 1-based, where the line starts at the wait
  const char* Question;
  const char* Answer;  // UTF-8
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
  *out << c.Name;
}

class QuestionTest : public testing::TestWithParam<QuestionCase> {};

TEST_P(QuestionTest, TheQuestionAndTheAnswerTypedSoFar) {
  const QuestionCase& c = GetParam();
  TestHost host;
  ScreenText seen;
  host.OnWait([&](int wait) {
    if (wait == 0) seen = ReadScreen(TheMachine(), 0);
  });
  MoveCursor(c.Column, c.Row);
  WriteText(c.Prompt);
  host.Type(c.Typed).TypeAfterPolls(0, "\r");
  ReadLine();
  EXPECT_TRUE(seen.Reading);
  EXPECT_EQ(seen.LineRow, c.LineRow - 1);
  EXPECT_EQ(seen.Question, c.Question);
  EXPECT_EQ(seen.Answer, c.Answer);
  EXPECT_EQ(seen.Line, TheMachine().LinesBegun);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, QuestionTest,
    testing::Values(QuestionCase{"Count", 2, 10, "Quante bobine ( 2 o 3 ) ? ", "12", 10,
                                 "Quante bobine ( 2 o 3 ) ?", "12"},
                    QuestionCase{"NothingTypedYet", 2, 10, "Quante bobine ( 2 o 3 ) ? ", "", 10,
                                 "Quante bobine ( 2 o 3 ) ?", ""},
                    QuestionCase{"BlanksOfTheAnswerKept", 2, 10, "Quante bobine ( 2 o 3 ) ? ", " 3 ", 10,
                                 "Quante bobine ( 2 o 3 ) ?", " 3 "},
                    QuestionCase{"CodePage437", 2, 16,
                                 "Intensit\x85 massima del campo [A/m] nella bobina 2 ? ", "5", 16,
                                 "Intensit\u00e0 massima del campo [A/m] nella bobina 2 ?", "5"},
                    QuestionCase{"EditedAnswer", 2, 10, "Quante bobine ( 2 o 3 ) ? ", "24\b\b3", 10,
                                 "Quante bobine ( 2 o 3 ) ?", "3"},
                    // The answer runs on into the next row.
                    QuestionCase{"Wrapped", 2, 11,
                                 "Orientamento [\xf8] rispetto l'asse orizzontale della bobina 1 ? ",
                                 "12345678901234567890", 11,
                                 "Orientamento [\u00b0] rispetto l'asse orizzontale della bobina 1 ?",
                                 "12345678901234567890"},
                    // Wrapped below the screen's last row, the window scrolls: the question goes up with it.
                    QuestionCase{"Scrolled", 2, 25, "Argomento iniziale [\xf8] del campo nella bobina 3 ? ",
                                 "-1.234567890123456789012345678901", 24,
                                 "Argomento iniziale [\u00b0] del campo nella bobina 3 ?",
                                 "-1.234567890123456789012345678901"}),
    [](const testing::TestParamInfo<QuestionCase>& param) { return param.param.Name; });

TEST(ScreenTextTest, TheTextScreenIsItsRowsWithoutTheirTrailingBlanks) {
  TestHost host;
  MoveCursor(1, 1);
  WriteText("  Campo magnetico rotante   ");
  TheMachine().Cell(79, 1).Character = 0xFF;  // a no-break blank, at the end of row 2
  TheMachine().Cell(0, 1).Character = 0xDB;   // and a block at its start
  const ScreenText text = ReadScreen(TheMachine(), 0);
  ASSERT_EQ(text.Rows.size(), size_t{Machine::kRows});
  EXPECT_EQ(text.Rows[0], "  Campo magnetico rotante");
  EXPECT_EQ(text.Rows[1], "\u2588");
  EXPECT_EQ(text.Rows[24], "");
  EXPECT_FALSE(text.Reading) << "no line is read";
  EXPECT_EQ(text.Question, "");
}

// A question asked again (a refused answer) is a new line read at the same row, with the same question.
TEST(ScreenTextTest, AQuestionAskedAgainIsANewLineOnTheSameRow) {
  TestHost host;
  std::vector<ScreenText> seen;
  host.OnWait([&](int) { seen.push_back(ReadScreen(TheMachine(), 0)); });
  for (const char* typed : {"1\r", "2\r"}) {
    MoveCursor(2, 10);
    DeleteRow();
    WriteText("Quante bobine ( 2 o 3 ) ? ");
    host.TypeAfterPolls(0, typed);
    ReadLine();
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Line, seen[0].Line + 1);
  EXPECT_EQ(seen[1].LineRow, seen[0].LineRow);
  EXPECT_EQ(seen[1].Question, seen[0].Question);
  EXPECT_EQ(seen[1].Answer, "") << "the refused answer is gone from the row";
}

class GraphicsScreenTextTest : public testing::Test {
 protected:
  GraphicsScreenTextTest() {
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
  }
  ~GraphicsScreenTextTest() override { CloseGraph(); }
  TestHost host;
};

// A step of the animation as the program draws it: the red fields, then the readouts over them.
void DrawReadouts(const std::string& time) {
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
  SetColor(4);
  for (const int y : {469, 439, 409})
    OutTextXY(400, static_cast<int16_t>(y), "\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb");
  SetColor(15);
  OutTextXY(320, 469, "  t = " + time + " [s]");
  OutTextXY(320, 439, " hr = 1.00E+01 [A/m]");
  OutTextXY(320, 409, " arg= 9.00E+01 [\xf8]");
}

TEST_F(GraphicsScreenTextTest, TheTextsDrawnInTheOrderOfReadingTheReadoutsRedrawn) {
  SetTextStyle(0, 0, 1);
  OutTextXY(330, 240, "Campo risultante hr, nel grafico in");
  OutTextXY(322, 216, " h1(t)=10.0*(2*3.14*50.0*t+  0.0\xf8).  ");
  OutTextXY(0, 0, "h(t)");
  OutTextXY(600, 0, "t");
  SetColor(0);
  OutTextXY(322, 300, " \xdb\xdb\xdb\xdb");  // an eraser
  DrawReadouts("0.00E+00");
  const uint32_t first_step = TheMachine().TextsDrawn;
  DrawReadouts("2.00E-04");

  const ScreenText text = ReadScreen(TheMachine(), first_step);
  EXPECT_EQ(text.Mode, DisplayMode::Graphics);
  const std::vector<std::string> readouts = {"arg= 9.00E+01 [\u00b0]", "hr = 1.00E+01 [A/m]",
                                             "t = 2.00E-04 [s]"};
  std::vector<std::string> rows = {"h(t)", "t", "h1(t)=10.0*(2*3.14*50.0*t+  0.0\u00b0).",
                                   "Campo risultante hr, nel grafico in"};
  rows.insert(rows.end(), readouts.begin(), readouts.end());
  EXPECT_EQ(text.Rows, rows);
  EXPECT_EQ(text.Redrawn, readouts) << "hr and arg unchanged, but drawn again";
  EXPECT_FALSE(text.Reading);

  EXPECT_EQ(ReadScreen(TheMachine(), TheMachine().TextsDrawn).Redrawn, std::vector<std::string>{});
}

}  // namespace
}  // namespace vorti
