#include "hosts/terminal/text_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/graphics_kernel.h"
#include "tests/support/test_host.h"

namespace vorti {
namespace {

// The framebuffer drawn with the graphics kernel, as the program draws it.
class TextOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), 0);
  }

  // The shown characters of a row of cells, a blank for each cell that is the picture's, trailing ones cut.
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < overlay_.Columns(); ++c) {
      const OverlayCell& cell = overlay_.At(c, row);
      AppendUtf8(text, cell.Shown ? Cp437ToUnicode(cell.Character) : U' ');
    }
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // Each shown cell's colours as two hex digits, foreground and background; ".." for the picture's cells.
  std::string Colours(int row, int from, int to) const {
    std::string colours;
    for (int c = from; c < to; ++c) {
      const OverlayCell& cell = overlay_.At(c, row);
      colours += cell.Shown
                     ? std::string{"0123456789ABCDEF"[cell.Foreground], "0123456789ABCDEF"[cell.Background]}
                     : "..";
      colours += ' ';
    }
    return colours;
  }
  static int CountInFrame(const std::vector<uint8_t>& frame, uint8_t colour) {
    return static_cast<int>(std::count(frame.begin(), frame.end(), colour));
  }

  TestHost host_;
  TextOverlay overlay_;
};

// The animation's readout over its red field, and a caption beside the vector diagram's frame, at 80 cells
// across (a terminal of 100 x 30): a character of size 1 is one cell, one of size 2 goes one to a cell from
// the text's left end.
TEST_F(TextOverlayTest, ReadoutAndCaptionAsTheyRead) {
  SetFillStyle(1, 8);
  SetColor(4);
  Bar3D(0, 216, 320, 479, 1, true);
  SetColor(14);
  OutTextXY(320, 216, " h1(t)=10.0");
  SetTextStyle(0, 0, 2);
  SetTextJustify(0, 0);
  SetColor(4);
  OutTextXY(400, 469, "\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb");
  SetColor(15);
  OutTextXY(320, 469, "  t = 2.00E-04 [s]");

  overlay_.Find(TheMachine(), 80, 30);
  EXPECT_EQ(Row(13), std::string(41, ' ') + "h1(t)=10.0");
  EXPECT_EQ(Colours(13, 40, 42), ".. E0 ")
      << "the leading blank is the picture's: the frame's edge lies there";
  EXPECT_EQ(Row(28), std::string(42, ' ') + "t = 2.00E-04 [s]") << "the row of the readout's middle";
  EXPECT_EQ(Colours(28, 42, 58), "F0 F0 F0 F4 F4 F4 F4 F4 F4 F4 F4 F4 F0 F0 F0 F0 ")
      << "the number on its field";
  EXPECT_EQ(Row(29), "");

  // Under the characters the picture has the colour around the texts: no glyph, and nothing of the field,
  // which the shown number stands for. The frame's edge beside the caption stays.
  const std::vector<uint8_t>& frame = overlay_.Frame();
  EXPECT_EQ(CountInFrame(frame, 15), 0);
  EXPECT_EQ(CountInFrame(frame, 14), 0);
  EXPECT_EQ(frame[216 * Machine::kWidth + 320], 4);
  for (int y = 454; y < 470; ++y)
    for (int x = 400; x < 544; ++x) ASSERT_EQ(frame[y * Machine::kWidth + x], 0) << x << "," << y;
}

// Where a text was drawn over, what a person reads in the framebuffer is what shows.
TEST_F(TextOverlayTest, OnlyWhatStillShows) {
  struct Case {
    const char* Name;
    void (*Draw)();
    const char* Row0;  // the shown characters of the first row of cells
  };
  const Case cases[] = {
      {"Intact", [] { OutTextXY(0, 0, "ABCDE"); }, "ABCDE"},
      {"AGlyphPixelChanged",
       [] {
         OutTextXY(0, 0, "ABCDE");
         PutPixel(16 + 3, 0, 4);  // the top of C
       },
       "AB DE"},
      {"ALineBetweenTheStrokes",
       [] {
         OutTextXY(0, 0, "ABCDE");
         SetColor(4);
         Line(0, 7, 39, 7);  // the glyphs' empty bottom row
       },
       "ABCDE"},
      {"TheWarningUnderItsEraser",
       [] {
         OutTextXY(0, 0, " Vettore risultante");
         SetColor(0);
         OutTextXY(0, 0, " \xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb\xdb");
       },
       ""},
      {"BlocksOnly", [] { OutTextXY(0, 0, "\xdb\xdb \xdb"); }, ""},
      {"BlocksInsideShown",
       [] {
         OutTextXY(0, 0,
                   "\xdb"
                   "A\xdb"
                   "B\xdb");
       },
       " A\xe2\x96\x88"
       "B"},
      {"InTheColourOfItsGround",
       [] {
         SetFillStyle(1, 2);
         Bar3D(0, 0, 100, 20, 0, false);
         SetColor(2);
         OutTextXY(0, 0, "ABC");
       },
       ""},
      {"UnderABar",
       [] {
         OutTextXY(0, 0, "ABCDE");
         SetFillStyle(1, 8);
         SetColor(8);
         Bar3D(16, 0, 23, 7, 0, false);  // the cell of C, a grey square
       },
       "AB DE"},
      {"ApartOnOneRowBothShow",
       [] {
         OutTextXY(0, 0, "AB");
         OutTextXY(96, 0, "CD");
       },
       "AB          CD"},
  };
  for (const Case& c : cases) {
    SetUp();
    SetTextStyle(0, 0, 1);
    SetTextJustify(0, 2);
    SetColor(15);
    c.Draw();
    overlay_.Find(TheMachine(), 80, 30);
    EXPECT_EQ(Row(0), c.Row0) << c.Name;
  }
}

// Where the texts go among the cells of pictures of several sizes: the cell of the text's left end and the
// row of its middle, as the picture's scaling puts the framebuffer's pixels into cells. Narrower than 80
// cells, a character would not fit its cell: none is shown, and the picture is the framebuffer as it is.
TEST_F(TextOverlayTest, PlacedByThePictureScaling) {
  struct Case {
    int Columns, Rows;
    int16_t X, Y;
    uint16_t Size;
    int Column, Row;  // of the first character; -1: not shown
  };
  const Case cases[] = {
      {80, 30, 320, 216, 1, 40, 13},   // a caption in a terminal of 100 x 30
      {80, 30, 609, 116, 1, 76, 7},    // the time graph's "t", between two cells
      {80, 30, 320, 454, 2, 40, 28},   // a readout
      {106, 40, 320, 216, 1, 53, 18},  // a caption in a terminal of 120 x 40
      {106, 40, 320, 454, 2, 53, 38},  // a readout there
      {200, 75, 0, 472, 1, 0, 74},     // the bottom row
      {80, 30, 632, 0, 1, 79, 0},      // the last column
      {80, 25, 320, 216, 1, 40, 11},   // the first caption in a terminal of 80 x 25, 19.2 pixels a row
      {80, 25, 320, 264, 1, 40, 14},   // half in each of two rows, alone: the lower, with its middle row
      {80, 25, 320, 454, 2, 40, 24},   // a readout, 6 of its rows in row 23 and 10 in row 24
      {80, 24, 320, 216, 1, 40, 11},   // 80 x 24: half in each of two rows
      {80, 24, 320, 454, 2, 40, 23},  {79, 29, 320, 216, 1, -1, -1},  // cells of 8.1 pixels across
      {64, 24, 320, 216, 1, -1, -1},                                  // cells of 10 pixels across
  };
  for (const Case& c : cases) {
    SetUp();
    SetTextStyle(0, 0, c.Size);
    OutTextXY(c.X, c.Y, "W");
    overlay_.Find(TheMachine(), c.Columns, c.Rows);
    int column = -1, row = -1;
    for (int r = 0; r < c.Rows; ++r)
      for (int col = 0; col < c.Columns; ++col)
        if (overlay_.At(col, r).Shown && column < 0) {
          column = col;
          row = r;
        }
    EXPECT_EQ(column, c.Column) << c.Columns << " x " << c.Rows << " at " << c.X << "," << c.Y;
    EXPECT_EQ(row, c.Row) << c.Columns << " x " << c.Rows << " at " << c.X << "," << c.Y;
    if (c.Column < 0) {
      EXPECT_TRUE(overlay_.Frame() ==
                  std::vector<uint8_t>(TheMachine().Frame.begin(), TheMachine().Frame.end()));
    }
  }
  EXPECT_TRUE(TextOverlay::Fits(80));
  EXPECT_FALSE(TextOverlay::Fits(79));
}

// The captions beside the vector diagram, 16 pixels apart, in rows of 19.2 and 20 pixels, and the readouts
// below them: each caption on the row that covers most of it (of two that cover as much, the upper one where
// only the lower one is another text's); where two come to one row, the later one and those below it go a
// row down each, into the free row under the last caption, and the readouts keep their rows.
TEST_F(TextOverlayTest, CaptionsSixteenPixelsApart) {
  struct Case {
    int Rows;
    bool ThreeCoils;
    std::vector<std::string> Shown;  // from row 10 of cells on
  };
  const Case cases[] = {
      {25,
       false,
       {"", "h1", "h2", "Campo", "alto", "il", "Orientamento", "Assi", "", "", "arg=", "", "hr", "", "t"}},
      {25,
       true,
       {"", "h1", "h2", "h3", "Campo", "alto", "il", "Orientamento", "Assi", "", "arg=", "", "hr", "", "t"}},
      {24,
       false,
       {"h1", "h2", "", "Campo", "alto", "il", "Orientamento", "Assi", "", "", "arg=", "hr", "", "t"}},
      {24,
       true,
       {"h1", "h2", "h3", "Campo", "alto", "il", "Orientamento", "Assi", "", "", "arg=", "hr", "", "t"}},
  };
  for (const Case& c : cases) {
    SetUp();
    SetTextStyle(0, 0, 1);
    SetTextJustify(0, 2);
    const char* captions[] = {" h1", " h2", " h3", " Campo", " alto", " il", " Orientamento", " Assi"};
    for (int i = 0; i < 8; ++i) {
      if (i == 2 && !c.ThreeCoils) continue;
      SetColor(static_cast<uint16_t>(9 + i));
      OutTextXY(320, static_cast<int16_t>(216 + 16 * i), captions[i]);
    }
    SetTextStyle(0, 0, 2);
    SetTextJustify(0, 0);
    SetColor(15);
    OutTextXY(320, 409, " arg=");
    OutTextXY(320, 439, " hr");
    OutTextXY(320, 469, "  t");
    overlay_.Find(TheMachine(), 80, c.Rows);
    std::vector<std::string> shown;
    for (int r = 10; r < c.Rows; ++r) {
      const std::string row = Row(r);
      shown.push_back(row.empty() ? "" : row.substr(row.find_first_not_of(' ')));
    }
    EXPECT_EQ(shown, c.Shown) << "80 x " << c.Rows << (c.ThreeCoils ? ", three coils" : "");
  }
}

// Where a text meets an earlier one on its row and the rows below are not free for it, the later one shows.
TEST_F(TextOverlayTest, LaterWinsWhereNoRowBelowIsFree) {
  struct Case {
    const char* Name;
    int16_t Y;                       // of the three texts' tops, 16 pixels a row of cells
    std::vector<std::string> Shown;  // rows 0 to 2
  };
  const Case cases[] = {
      {"RowBelowFree", 0, {"AB", ".", ""}},
      {"AtTheBottom", 464, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    SetTextStyle(0, 0, 1);
    SetTextJustify(0, 2);
    SetColor(15);
    OutTextXY(0, c.Y, "AB");
    SetTextStyle(0, 0, 2);
    OutTextXY(0, c.Y, ".");  // its cell covers both, and its row of cells too
    overlay_.Find(TheMachine(), 80, 30);
    if (c.Shown.empty()) {
      EXPECT_EQ(Row(29), ".") << c.Name;
      continue;
    }
    EXPECT_EQ((std::vector<std::string>{Row(0), Row(1), Row(2)}), c.Shown) << c.Name;
  }
  // The row below is an earlier text's: it stays, and of the two on the row above the later one shows.
  SetUp();
  SetTextStyle(0, 0, 1);
  SetTextJustify(0, 2);
  SetColor(15);
  OutTextXY(0, 16, "CD");
  OutTextXY(0, 0, "AB");
  OutTextXY(0, 0, "EF");
  overlay_.Find(TheMachine(), 80, 30);
  EXPECT_EQ((std::vector<std::string>{Row(0), Row(1)}), (std::vector<std::string>{"EF", "CD"}));
}

}  // namespace
}  // namespace vorti
