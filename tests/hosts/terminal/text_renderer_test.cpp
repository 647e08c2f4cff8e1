/*
 * Checks the terminal text renderer by replaying its output: a machine's text screen is rendered
 * to a string, a virtual terminal reads the string, and the terminal's cells are compared with the
 * machine's. The renderer remembers what it last sent, so a test that renders twice clears the
 * string in between and keeps the same renderer. The fixture's tests run once for each colour
 * depth. The plain tests at the end compare colour numbers, escape sequences and the depth chosen
 * from an environment value directly.
 */
#include "hosts/terminal/text_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/cp437.h"
#include "tests/hosts/terminal/virtual_terminal.h"

namespace vorti {

// By name, not as bytes; argument-dependent lookup finds it here, beside the type, not in the unnamed
// namespace.
void PrintTo(ColourDepth depth, std::ostream* out) {
  *out << (depth == ColourDepth::Ansi16 ? "Ansi16" : "TrueColour");
}

namespace {

using testing::VirtualTerminal;

// Every character and every attribute somewhere on the screen.
std::unique_ptr<Machine> PatternMachine() {
  auto m = std::make_unique<Machine>();
  // The factor 7 shares no divisor with 128, so each run of 128 cells has all 128 attributes: cell
  // 19 gets 133 % 128 = 5. The remainder keeps bit 7, the blink bit, clear everywhere.
  for (int i = 0; i < Machine::kColumns * Machine::kRows; ++i) {
    m->Text[i].Character = static_cast<uint8_t>(i % 256);
    m->Text[i].Attribute = static_cast<uint8_t>((i * 7) % 128);
  }
  return m;
}

// The cells of screen rows first_row.. shown in the terminal's rows 0.., with their colours.
void ExpectShows(const VirtualTerminal& vt, const Machine& m, int first_row, int rows) {
  // A sequence the virtual terminal does not know fails the test even where all cells come out
  // right.
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
  int wrong = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < Machine::kColumns; ++c) {
      const TextCell& cell = m.Cell(c, first_row + r);
      const VirtualTerminal::Cell& shown = vt.At(c, r);
      // Attribute 0x4E stands for foreground 14 on background 4. The mask 7 leaves out the blink
      // bit, so a cell with it set must look like one without.
      const bool same = shown.Character == Cp437ToUnicode(cell.Character) &&
                        shown.Foreground == kPalette[cell.Attribute & 15] &&
                        shown.Background == kPalette[(cell.Attribute >> 4) & 7] && !shown.Inverse;
      // Every wrong cell is counted, but only the first five are described, so a shifted screen
      // does not flood the log.
      if (!same && ++wrong <= 5) {
        ADD_FAILURE() << "terminal cell " << c + 1 << "," << r + 1 << " shows U+" << std::hex
                      << static_cast<uint32_t>(shown.Character) << " in " << shown.Foreground << " on "
                      << shown.Background << ", the screen has byte " << int(cell.Character) << " attribute "
                      << int(cell.Attribute);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The renderer lives as long as one test, so its memory of the last frame carries over from one
// Render call to the next but not between tests.
class TextRendererTest : public ::testing::TestWithParam<ColourDepth> {
 protected:
  std::unique_ptr<Machine> m_ = PatternMachine();
  TextRenderer renderer_{GetParam()};
  std::string out_;
};

TEST_P(TextRendererTest, ReplayedOutputRebuildsTheScreen) {
  VirtualTerminal vt(80, 25);
  renderer_.Render(*m_, {80, 25}, out_);
  vt.Feed(out_);
  ExpectShows(vt, *m_, 0, 25);
  EXPECT_FALSE(vt.CursorVisible()) << "no line is read";
}

TEST_P(TextRendererTest, SecondFrameSendsOnlyTheChangedCells) {
  VirtualTerminal vt(80, 25);
  renderer_.Render(*m_, {80, 25}, out_);
  vt.Feed(out_);
  // Printed() counts from the terminal's start; the difference taken below is what the second
  // frame alone wrote.
  const int printed = vt.Printed();

  m_->Cell(0, 0).Character = 'X';      // the character only
  // Flips the lowest bit of both colours: this cell's 0x69 becomes 0x78, so 9 on 6 turns into 8 on
  // 7.
  m_->Cell(79, 12).Attribute ^= 0x11;  // the colours only
  m_->Cell(40, 24) = {'#', 0x4E};      // both, in the last cell row
  m_->Cell(5, 3).Attribute ^= 0x80;    // the blink bit, which shows nothing
  out_.clear();
  renderer_.Render(*m_, {80, 25}, out_);
  vt.Feed(out_);
  ExpectShows(vt, *m_, 0, 25);
  EXPECT_EQ(vt.Printed() - printed, 3);

  out_.clear();
  renderer_.Render(*m_, {80, 25}, out_);
  // Empty means that not even a cursor move or a colour sequence is sent for an unchanged screen.
  EXPECT_EQ(out_, "") << "nothing changed";
}

TEST_P(TextRendererTest, CursorShownOnlyWhileALineIsRead) {
  VirtualTerminal vt(80, 25);
  m_->ReadingLine = true;
  m_->CursorColumn = 27;
  m_->CursorRow = 9;
  renderer_.Render(*m_, {80, 25}, out_);
  vt.Feed(out_);
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorColumn(), 27);
  EXPECT_EQ(vt.CursorRow(), 9);

  // Printing this cell leaves the terminal's cursor just after it, so the renderer has to move it
  // back to the input position although that has not changed.
  m_->Cell(3, 3).Character = '!';  // drawing elsewhere brings the cursor back
  out_.clear();
  renderer_.Render(*m_, {80, 25}, out_);
  vt.Feed(out_);
  EXPECT_EQ(vt.CursorColumn(), 27);
  EXPECT_EQ(vt.CursorRow(), 9);

  m_->ReadingLine = false;
  out_.clear();
  renderer_.Render(*m_, {80, 25}, out_);
  vt.Feed(out_);
  EXPECT_FALSE(vt.CursorVisible());
  EXPECT_EQ(vt.Errors(), std::vector<std::string>{});
}

TEST_P(TextRendererTest, TerminalOf24RowsShowsRows1To24) {
  VirtualTerminal vt(80, 24);
  renderer_.Render(*m_, {80, 24}, out_);
  vt.Feed(out_);
  ExpectShows(vt, *m_, 0, 24);

  // A line read in row 25, as when a long answer wraps there: rows 2 to 25, the cursor with them.
  m_->ReadingLine = true;
  m_->CursorColumn = 3;
  // Rows count from 0, so this is the 25th. The view moves down by one row to hold it, which puts
  // the cursor in terminal row 24 - 1 = 23.
  m_->CursorRow = 24;
  out_.clear();
  renderer_.Render(*m_, {80, 24}, out_);
  vt.Feed(out_);
  ExpectShows(vt, *m_, 1, 24);
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorRow(), 23);
  EXPECT_EQ(vt.CursorColumn(), 3);
}

TEST_P(TextRendererTest, SmallTerminalAsksForMoreRoomAndGoesOnWhenItHasIt) {
  VirtualTerminal small(40, 10);
  renderer_.Render(*m_, {40, 10}, out_);
  small.Feed(out_);
  EXPECT_EQ(small.Errors(), std::vector<std::string>{});
  // RowText cuts trailing blanks, so a size broken over two rows at a blank would not be found
  // here.
  const std::string text = small.RowText(0) + small.RowText(1) + small.RowText(2);
  EXPECT_NE(text.find("80 x 24"), std::string::npos) << text;
  EXPECT_NE(text.find("40 x 10"), std::string::npos) << text;

  out_.clear();
  renderer_.Render(*m_, {40, 10}, out_);
  EXPECT_EQ(out_, "") << "the request is not sent again";

  // The terminal after the resize still holds the request: the whole screen must come.
  VirtualTerminal large(100, 30);
  // Stands for what the old request left behind. A renderer that compared only with its own memory
  // would leave these characters standing.
  large.Feed(std::string(40, 'x'));
  out_.clear();
  renderer_.Render(*m_, {100, 30}, out_);
  large.Feed(out_);
  ExpectShows(large, *m_, 0, 25);
  EXPECT_EQ(large.RowText(25), "") << "the rows below the screen are cleared";
}

TEST_P(TextRendererTest, InvalidateRedrawsEverything) {
  VirtualTerminal vt(80, 25);
  renderer_.Render(*m_, {80, 25}, out_);
  // The first output is never fed, so the terminal has nothing of it. Without the call the second
  // Render would send nothing, as for any unchanged screen, and the comparison would fail.
  renderer_.Invalidate();
  out_.clear();
  renderer_.Render(*m_, {80, 25}, out_);
  vt.Feed(out_);
  ExpectShows(vt, *m_, 0, 25);
}

INSTANTIATE_TEST_SUITE_P(Depths, TextRendererTest,
                         ::testing::Values(ColourDepth::Ansi16, ColourDepth::TrueColour),
                         [](const ::testing::TestParamInfo<ColourDepth>& p) {
                           // PrintToString goes through PrintTo above; GoogleTest accepts only
                           // letters, digits and underscores in these names.
                           return ::testing::PrintToString(p.param);
                         });

TEST(TextColours, VgaToAnsiNumbers) {
  // The VGA has blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits change
  // places and green and brightness stay: 3 (011) becomes 6 (110), 12 (1100) becomes 9 (1001).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int vga = 0; vga < 16; ++vga) EXPECT_EQ(AnsiColour(vga), expected[vga]) << "VGA colour " << vga;
}

TEST(TextColours, Sequences) {
  struct Case {
    int Foreground, Background;
    ColourDepth Depth;
    const char* Expected;
  };
  // In 16 colours the ANSI number is added to 30 or 40, and for bright ones its low three bits to
  // 90 or 100: foreground 14 is ANSI 11, so 93, and background 12 is ANSI 9, so 101. True colour
  // sends the palette's red, green and blue, so 6 is 170;85;0.
  const Case cases[] = {
      {7, 1, ColourDepth::Ansi16, "\x1b[37;44m"},
      {14, 4, ColourDepth::Ansi16, "\x1b[93;41m"},
      {0, 6, ColourDepth::Ansi16, "\x1b[30;43m"},
      {9, 12, ColourDepth::Ansi16, "\x1b[94;101m"},
      {14, 1, ColourDepth::TrueColour, "\x1b[38;2;255;255;85;48;2;0;0;170m"},
      {6, 0, ColourDepth::TrueColour, "\x1b[38;2;170;85;0;48;2;0;0;0m"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendColours(out, c.Foreground, c.Background, c.Depth);
    EXPECT_EQ(out, c.Expected) << c.Foreground << " on " << c.Background;
  }
}

TEST(TextColours, DepthFromColorterm) {
  EXPECT_EQ(ColourDepthFromEnvironment("truecolor"), ColourDepth::TrueColour);
  EXPECT_EQ(ColourDepthFromEnvironment("24bit"), ColourDepth::TrueColour);
  // A value that does not promise 24-bit colour falls back to 16 colours, as does an unset
  // variable, passed as null.
  EXPECT_EQ(ColourDepthFromEnvironment("256color"), ColourDepth::Ansi16);
  EXPECT_EQ(ColourDepthFromEnvironment(nullptr), ColourDepth::Ansi16);
}

}  // namespace
}  // namespace vorti
