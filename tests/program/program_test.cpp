// The whole program, run in-process on a test host: the screens it shows and the ways it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/program.h"
#include "core/state.h"
#include "platform/fonts.h"
#include "platform/machine.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

// The worked example: two coils at 0 and 90 degrees, 10 A/m, 50 Hz, initial arguments 0 and 90.
constexpr std::string_view kTwoCoils = "2\r0\r10\r50\r0\r90\r10\r50\r90\r";
// Three coils whose fields add up along the horizontal axis: the resultant leaves the window.
constexpr std::string_view kThreeInLine = "3\r0\r10\r50\r0\r180\r10\r50\r180\r0\r10\r50\r0\r";

uint8_t Pixel(int x, int y) {
  return TheMachine().Pixel(x, y);
}

// Whether the framebuffer shows `text` in the 8x8 font at `size`, its cells' bottom row at `bottom`: every
// glyph pixel in `ink`, every other pixel of a cell in `paper`, except in cells [field_from, field_to) where
// it is `field` (the red field under a readout's number).
::testing::AssertionResult ShowsText(int x, int bottom, std::string_view text, int size, uint8_t ink,
                                     uint8_t paper, int field_from = 0, int field_to = 0, uint8_t field = 0) {
  const int cell = 8 * size, top = bottom - cell + 1;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(text[i]));
    const uint8_t background = i >= field_from && i < field_to ? field : paper;
    for (int py = 0; py < cell; ++py)
      for (int px = 0; px < cell; ++px) {
        const bool set = glyph[py / size] & (0x80 >> (px / size));
        const int gx = x + i * cell + px, gy = top + py;
        const uint8_t want = set ? ink : background;
        if (Pixel(gx, gy) != want)
          return ::testing::AssertionFailure()
                 << "character " << i << " of \"" << text << "\": pixel (" << gx << ", " << gy << ") is "
                 << int(Pixel(gx, gy)) << ", not " << int(want);
      }
  }
  return ::testing::AssertionSuccess();
}

// Texts drawn from x = 320 begin with a blank whose cell covers the vector diagram's right edge (320) and its
// 3-D edge (321): they are compared from their second character on.
// The readout rows over their red fields, as the animation draws them at size 2 on black.
::testing::AssertionResult ShowsReadout(int bottom, std::string_view text) {
  return ShowsText(336, bottom, text.substr(1), 2, 15, 0, 4, 13, 4);
}
::testing::AssertionResult ShowsCaption(int top, std::string_view text, uint8_t ink) {
  return ShowsText(328, top + 7, text.substr(1), 1, ink, 0);
}

// A text row without its trailing blanks.
std::string Trimmed(std::string row) {
  return row.erase(row.find_last_not_of(' ') + 1);
}

int CountColour(int x1, int y1, int x2, int y2, uint8_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += Pixel(x, y) == colour;
  return n;
}

class ProgramTest : public ::testing::Test {
 protected:
  TestHost host;
};

// The text screen after the title and a full two-coil dialog, cell by cell.
TEST_F(ProgramTest, TitleScreenAndDialogLayout) {
  host.Type(kTwoCoils).TypeAfterPolls(0, kEsc);
  std::string rows[26], fg[26], bg[26];
  host.OnPoll([&](int poll) {
    if (poll != 0) return;
    for (int r = 1; r <= 25; ++r) rows[r] = TextRow(r), fg[r] = ForegroundRow(r), bg[r] = BackgroundRow(r);
  });
  ASSERT_EQ(RunProgram(), 0);

  const std::string expected[26] = {
      "",
      " SCUOLAVERDEMONTEBELLOSUPERNA                               Ind. ELETTROTECNICO",
      "",
      "                      VORTIMAGNETIC V.1.0  di Bortellanzi",
      "",
      " Il  presente  programma  permette  di  verificare  la  creazione di  un  campo",
      " magnetico  rotante  in  seguito  alla  eccitazione  di  bobine, opportunamente",
      " orientate nello spazio, con  correnti  sinusoidali di  adeguata  frequenza  ed",
      " adeguatamente sfasate tra di loro. Per terminare, dopo i grafici, premi ESCAPE.",
      "",
      " Quante bobine ( 2 o 3 ) ? 2",
      " Orientamento [\xF8] rispetto l'asse orizzontale della bobina 1 ? 0",
      " Intensit\x85 massima del campo [A/m] nella bobina 1 ? 10",
      " Frequenza [Hz] del campo nella bobina 1 ? 50",
      " Argomento iniziale [\xF8] del campo nella bobina 1 ? 0",
      "",
      " Orientamento [\xF8] rispetto l'asse orizzontale della bobina 2 ? 90",
      " Intensit\x85 massima del campo [A/m] nella bobina 2 ? 10",
      " Frequenza [Hz] del campo nella bobina 2 ? 50",
      " Argomento iniziale [\xF8] del campo nella bobina 2 ? 90",
  };
  for (int r = 1; r <= 25; ++r) {
    std::string want = expected[r];
    const size_t length = want.size();
    want.resize(80, ' ');
    EXPECT_EQ(rows[r], want) << "row " << r;
    EXPECT_EQ(bg[r], std::string(80, r == 1 ? '4' : '1')) << "row " << r;
    // The written characters in the colour of their area: black on red, white title, light-grey dialog.
    const char ink = r == 1 ? '0' : r <= 9 ? 'F' : '7';
    const size_t from = r >= 10 ? 1 : 0;  // the prompts start in column 2
    if (length > 0) {
      EXPECT_EQ(fg[r].substr(from, length - from), std::string(length - from, ink)) << "row " << r;
    }
  }
}

// Refused answers: only that prompt again, on its row, with no message; the continuation of a wrapped answer
// moves up into the prompt's row because the row is deleted rather than cleared.
TEST_F(ProgramTest, RefusedAnswersAskOnlyThatPromptAgain) {
  std::string long_answer;
  for (int i = 0; i < 100; ++i) long_answer += static_cast<char>('a' + i % 26);
  host.Type("4\r2.0\r2\r")              // count: two refusals
      .Type("10001.1\r0\r10\r")         // orientation of coil 1: the sentinel is refused
      .Type(long_answer + "\r50\r0\r")  // frequency: a 100-character answer wraps and is refused
      .Type("0\r")                      // orientation of coil 2 equal to coil 1's: refused
      .Type("90\r0\r-5\r10\r50\r90\r")  // field maximum 0 and -5 refused
      .TypeAfterPolls(0, kEsc);
  std::string rows[26];
  host.OnPoll([&](int poll) {
    if (poll == 0)
      for (int r = 1; r <= 25; ++r) rows[r] = TextRow(r);
  });
  ASSERT_EQ(RunProgram(), 0);

  EXPECT_EQ(Trimmed(rows[10]), " Quante bobine ( 2 o 3 ) ? 2");
  EXPECT_EQ(Trimmed(rows[11]), " Orientamento [\xF8] rispetto l'asse orizzontale della bobina 1 ? 0");
  // The frequency prompt's row: the first 37 characters of the long answer filled columns 44 to 80, the next
  // 63 wrapped onto the row below. After the refusal that row moved up: its first character stays in column
  // 1, the prompt covers columns 2 to 43, "50" is typed at 44 and 45, and the rest of the continuation
  // remains.
  const std::string continuation = long_answer.substr(37);
  std::string want = continuation.substr(0, 1) + "Frequenza [Hz] del campo nella bobina 1 ? 50" +
                     continuation.substr(45, 63 - 45);
  want.resize(80, ' ');
  EXPECT_EQ(rows[13], want);
  EXPECT_EQ(Trimmed(rows[14]), " Argomento iniziale [\xF8] del campo nella bobina 1 ? 0");
  EXPECT_EQ(Trimmed(rows[16]), " Orientamento [\xF8] rispetto l'asse orizzontale della bobina 2 ? 90");
  EXPECT_EQ(Trimmed(rows[17]), " Intensit\x85 massima del campo [A/m] nella bobina 2 ? 10");
  EXPECT_EQ(State.CoilFrequency[1], Real(50));
  EXPECT_EQ(State.CoilOrientationDeg[2], Real(90));
  EXPECT_EQ(State.CoilFieldMax[2], Real(10));
}

// Single pixels of the worked example's first step, at the places that the layout gives for a 640 x 480
// screen.
struct PixelProbe {
  int X, Y;
  uint8_t Colour;
  const char* What;
};
constexpr PixelProbe kFirstStepPixels[] = {
    {0, 100, 4, "the time graph's frame, left edge: red"},
    {639, 100, 4, "the time graph's frame, right edge"},
    {300, 211, 4, "the time graph's frame, bottom edge"},
    {5, 5, 8, "the time graph's face: dark grey"},
    {0, 300, 4, "the vector diagram's frame, left edge"},
    {100, 479, 4, "the vector diagram's frame, bottom edge"},
    {5, 230, 8, "the vector diagram's face"},
    // The vector diagram's axes through (160, 348), arrowheads 8 across and 6.575 up or down.
    {50, 348, 7, "the horizontal axis"},
    {320, 348, 7, "the horizontal axis's tip"},
    {312, 341, 7, "the horizontal arrowhead, upper stroke"},
    {312, 355, 7, "the horizontal arrowhead, lower stroke"},
    {160, 400, 7, "the vertical axis"},
    {152, 223, 7, "the vertical arrowhead, left stroke"},
    {168, 223, 7, "the vertical arrowhead, right stroke"},
    // Coil 1's field is 0 at t = 0; coil 2's is 10 upwards, covered by the white resultant, 3 pixels wide.
    {160, 300, 15, "the resultant, centre"},
    {159, 300, 15, "the resultant, left of centre"},
    {161, 300, 15, "the resultant, right of centre"},
    {160, 282, 15, "the resultant's tip"},
    // The time graph: axes, and step 0's points on its vertical axis (x = 34).
    {34, 150, 7, "the time graph's vertical axis"},
    {300, 106, 7, "the time graph's horizontal axis"},
    {34, 106, 14, "coil 1's field at step 0, 0: yellow"},
    {34, 53, 15, "the magnitude 10 over coil 2's red point"},
};

// Colour counts over a rectangle of the same step: at least Least pixels of Colour, at most Most.
struct ColourCount {
  int X1, Y1, X2, Y2;
  uint8_t Colour;
  int Least, Most;
  const char* What;
};
constexpr ColourCount kFirstStepCounts[] = {
    {161, 348, 304, 348, 1, 41, 144,
     "coil 1's dashed blue direction line, out to 1.8 * FieldScale (x = 304)"},
    {306, 348, 319, 348, 1, 0, 0, "coil 1's direction line, nothing past x = 304"},
    {160, 222, 160, 280, 1, 11, 59, "coil 2's blue direction line, on above the tip"},
    {0, 216, 320, 479, 2, 0, 0, "no green in the diagram with two coils"},
    {0, 216, 320, 479, 10, 0, 0, "no light green in the diagram with two coils"},
    {320, 248, 639, 255, 10, 0, 0, "caption row 4 stays empty with two coils"},
};

// The worked example's first two steps: the static scene and the readouts.
TEST_F(ProgramTest, FirstStepOfTheWorkedExample) {
  host.Type(kTwoCoils).TypeAfterPolls(1, kEsc);
  host.OnPoll([&](int poll) {
    if (poll == 0) {
      for (const PixelProbe& probe : kFirstStepPixels)
        EXPECT_EQ(Pixel(probe.X, probe.Y), probe.Colour)
            << probe.What << " at (" << probe.X << ", " << probe.Y << ")";
      for (const ColourCount& count : kFirstStepCounts) {
        const int n = CountColour(count.X1, count.Y1, count.X2, count.Y2, count.Colour);
        EXPECT_TRUE(n >= count.Least && n <= count.Most) << count.What << ": " << n << " pixels";
      }
      // Captions from (320, 216) down, 16 pixels a line: the coil equations in their colours.
      EXPECT_TRUE(ShowsCaption(216, " h1(t)=10.0*(2*3.14*50.0*t+  0.0\xF8).", 14));
      EXPECT_TRUE(ShowsCaption(232, " h2(t)=10.0*(2*3.14*50.0*t+ 90.0\xF8).", 12));
      EXPECT_TRUE(ShowsCaption(264, " Campo risultante hr, nel grafico in", 15));
      EXPECT_TRUE(ShowsCaption(280, " alto dei valori istantanei \x8A riportato", 15));
      EXPECT_TRUE(ShowsCaption(296, " il valore assoluto (sempre positivo).", 15));
      EXPECT_TRUE(ShowsCaption(312, " Orientamento nello spazio dei campi.", 9));
      EXPECT_TRUE(ShowsCaption(328, " Assi cartesiani di riferimento.", 7));
      // The readouts over their red fields at x = 400.
      EXPECT_TRUE(ShowsReadout(469, "  t = 0.00E+00 [s]"));
      EXPECT_TRUE(ShowsReadout(439, " hr = 1.00E+01 [A/m]"));
      EXPECT_TRUE(ShowsReadout(409, " arg= 9.00E+01 [\xF8]"));
      // The time graph's labels.
      EXPECT_TRUE(ShowsText(24, 123, "0", 1, 7, 8));  // "   0" at (0, 116): the zero left of the axis
      EXPECT_TRUE(ShowsText(609, 123, "t", 1, 7, 8));
      EXPECT_TRUE(ShowsText(8, 14, "(t)", 1, 7, 8));  // "h(t)" at (0, 7); the h's cell holds the frame's edge
    }
    if (poll == 1) {
      EXPECT_TRUE(ShowsReadout(469, "  t = 2.00E-04 [s]"));
      EXPECT_TRUE(ShowsReadout(439, " hr = 1.00E+01 [A/m]"));
    }
  });
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(host.Polls(), 2);
}

// After 400 steps every curve has reached the right edge, and the magnitude has stayed 10.
TEST_F(ProgramTest, FourHundredSteps) {
  host.Type(kTwoCoils).TypeAfterPolls(400, kEsc);
  host.OnPoll([&](int poll) {
    if (poll == 400) {
      EXPECT_TRUE(ShowsReadout(469, "  t = 8.00E-02 [s]"));
      EXPECT_TRUE(ShowsReadout(439, " hr = 1.00E+01 [A/m]"));
      // The magnitude's white line at row 53 across the whole graph; yellow and red waves below and above.
      EXPECT_EQ(CountColour(34, 53, 639, 53, 15), 401);  // one point per step, each in a column of its own
      EXPECT_GT(CountColour(34, 0, 639, 211, 14), 380);
      EXPECT_GT(CountColour(34, 0, 639, 211, 4), 300);
      EXPECT_EQ(CountColour(0, 0, 639, 479, 2), 0);  // no green anywhere with two coils
    }
  });
  ASSERT_EQ(RunProgram(), 0);
}

// In steps whose resultant leaves the window no white vector is drawn, and the warning is erased at once.
TEST_F(ProgramTest, ResultantOutsideTheWindowOnlyFlickersTheWarning) {
  host.Type(kThreeInLine).TypeAfterPolls(25, kEsc);
  int outside = 0, inside = 0;
  host.OnPoll([&](int) {
    const int white = CountColour(1, 217, 319, 478, 15);
    if (State.ResultantOutOfBox) {
      ++outside;
      EXPECT_EQ(white, 0) << "step " << State.StepIndex - 1;
    } else if (State.SumX != Real()) {
      ++inside;
      EXPECT_GT(white, 0) << "step " << State.StepIndex - 1;
    }
    EXPECT_EQ(CountColour(320, 362, 639, 369, 15), 0);  // the warning's row, at (320, 369) bottom-justified
  });
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_GT(outside, 5);
  EXPECT_GT(inside, 5);
}

// A pass with two coils after a pass with three: coil 3's rows are blank and nothing is green.
TEST_F(ProgramTest, SecondPassWithFewerCoils) {
  // The second pass's dialog is typed right behind the key that stops the first animation: the keys wait for
  // the next text phase. Polls 0 to 2 are the first pass's steps, poll 3 the second pass's only one.
  host.Type(kThreeInLine).TypeAfterPolls(2, "x").TypeAfterPolls(2, kTwoCoils).TypeAfterPolls(3, kEsc);
  std::string rows[26];
  host.OnPoll([&](int poll) {
    if (poll == 1) {
      EXPECT_GT(CountColour(0, 0, 639, 211, 2), 0);       // coil 3's points
      EXPECT_GT(CountColour(321, 216, 639, 479, 10), 0);  // coil 3's equation
    }
    if (poll == 3) {
      for (int r = 1; r <= 25; ++r) rows[r] = TextRow(r);
      EXPECT_EQ(CountColour(0, 0, 639, 479, 2), 0);
      EXPECT_EQ(CountColour(0, 0, 639, 479, 10), 0);
    }
  });
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(Trimmed(rows[10]), " Quante bobine ( 2 o 3 ) ? 2");
  for (int r = 20; r <= 25; ++r) EXPECT_EQ(rows[r], std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(State.CoilOrientationDeg[3], Real(0));  // coil 3's stale values stay in the table
  EXPECT_EQ(State.CoilFieldMax[3], Real(10));
  EXPECT_FALSE(State.ThreeCoils);
}

// A key that is already waiting when the animation starts lets exactly one step be drawn.
TEST_F(ProgramTest, KeyWaitingBeforeTheAnimationAllowsOneStep) {
  host.Type(kTwoCoils).Type(kEsc);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(host.Polls(), 1);
  EXPECT_EQ(State.StepIndex, 1);
}

// A key without a character stops the animation with LastKey 0; the next line input discards its second code.
TEST_F(ProgramTest, KeyWithoutCharacterStartsANewPass) {
  host.Type(kTwoCoils).TypeAfterPolls(3, NoCharacterKey(KeyCode::Up));
  host.TypeAfterPolls(3, "3\r0\r1\r1\r0\r120\r1\r1\r0\r240\r1\r1\r0\r");
  host.TypeAfterPolls(4, kEsc);
  std::string count_row;
  host.OnPoll([&](int poll) {
    if (poll == 4) count_row = TextRow(10);
  });
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(Trimmed(count_row), " Quante bobine ( 2 o 3 ) ? 3");  // no "H" from the Up key's code
  EXPECT_TRUE(State.ThreeCoils);
}

// The ways the process ends that are not ESC.
TEST(ProgramDeathTest, EndsWithItsExitCodes) {
  // The graphics cannot start: exit code 1, no message.
  EXPECT_EXIT(
      {
        TestHost host;
        host.Type(kTwoCoils).SetCanShowGraphics(false);
        RunProgram();
      },
      ::testing::ExitedWithCode(1), "^$");
  // Ctrl-Break in the dialog: "^C" on the console, exit code 255.
  EXPECT_EXIT(
      {
        TestHost host;
        host.Type("2\r0\r1").CtrlBreakAfterPolls(1);  // arrives while the field maximum is read
        host.OnHandBack([] { std::fputs(TextRowUtf8(12).c_str(), stderr); });
        RunProgram();
      },
      ::testing::ExitedWithCode(255), "Intensit.*\\^C");
  // Ctrl-Break during the animation ends it at its key read.
  EXPECT_EXIT(
      {
        TestHost host;
        host.Type(kTwoCoils).CtrlBreakAfterPolls(10);
        RunProgram();
      },
      ::testing::ExitedWithCode(255), "");
  // A frequency so small that its period is beyond the Reals: runtime error 205, its message on standard
  // output.
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(2, 1);
        TestHost host;
        host.Type("2\r0\r10\r3e-39\r0\r90\r10\r50\r90\r");
        RunProgram();
      },
      ::testing::ExitedWithCode(205), "^Runtime error 205 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n$");
}

}  // namespace
}  // namespace vorti
