#include "platform/text_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/fonts.h"

namespace vorti {
namespace {

class TextRenderTest : public testing::Test {
 protected:
  TextRenderTest() : machine(std::make_unique<Machine>()), out(kTextPixelWidth * kTextPixelHeight, 99) {}
  uint8_t At(int x, int y) const { return out[static_cast<size_t>(y * kTextPixelWidth + x)]; }

  // The cell's 8 x 16 pixels as the glyph of code in the colours fg on bg; the cursor's rows in fg.
  void ExpectCell(int column, int row, uint8_t code, uint8_t fg, uint8_t bg, bool cursor) {
    const uint8_t* glyph = Glyph8x16(code);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool on = (cursor && y >= 14) || (glyph[y] & (0x80 >> x));
        ASSERT_EQ(At(column * 8 + x, row * 16 + y), on ? fg : bg) << "pixel " << x << "," << y;
      }
  }

  std::unique_ptr<Machine> machine;
  std::vector<uint8_t> out;
};

TEST_F(TextRenderTest, CellsInTheirColoursWithoutBlinking) {
  machine->Cell(3, 2) = TextCell{'A', 0x1E};
  machine->Cell(79, 24) = TextCell{219, 0xC4};  // the blink bit: red on red, never blinking
  machine->Cell(0, 0) = TextCell{133, 0x70};
  RenderTextScreen(*machine, out.data(), false);
  ExpectCell(3, 2, 'A', 14, 1, false);
  ExpectCell(79, 24, 219, 4, 4, false);
  ExpectCell(0, 0, 133, 0, 7, false);
  ExpectCell(4, 2, ' ', 7, 0, false);
  for (uint8_t pixel : out) ASSERT_LT(pixel, 16) << "every pixel written";
}

TEST_F(TextRenderTest, TheCursorIsAnUnderlineInTheCellsForeground) {
  machine->Cell(10, 5) = TextCell{'x', 0x1A};
  machine->CursorColumn = 10;
  machine->CursorRow = 5;
  RenderTextScreen(*machine, out.data(), true);
  ExpectCell(10, 5, 'x', 10, 1, true);
  ExpectCell(11, 5, ' ', 7, 0, false);
  RenderTextScreen(*machine, out.data(), false);
  ExpectCell(10, 5, 'x', 10, 1, false);
}

// A row alone is the same band of the screen, cursor and all, and writes nothing beside it.
TEST_F(TextRenderTest, ARowAloneIsItsBandOfTheScreen) {
  for (int column = 0; column < Machine::kColumns; ++column)
    machine->Cell(column, 7) = TextCell{static_cast<uint8_t>(column + 100), static_cast<uint8_t>(column)};
  machine->CursorColumn = 42;
  machine->CursorRow = 7;
  RenderTextScreen(*machine, out.data(), true);
  std::vector<uint8_t> row(kTextPixelWidth * 16 + 1, 99);
  RenderTextRow(*machine, 7, row.data(), true);
  EXPECT_TRUE(std::equal(row.begin(), row.end() - 1, out.begin() + 7 * 16 * kTextPixelWidth));
  EXPECT_EQ(row.back(), 99);
}

}  // namespace
}  // namespace vorti
