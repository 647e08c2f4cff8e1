/*
 * Checks the glyph bitmaps of the two font sizes by counting lit pixels in parts of a cell and by
 * comparing glyphs as raw bytes. The tests loop over kSizes, and regions are given on an 8 x 8
 * grid that is scaled to the font's rows, so one expectation serves both sizes.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <bitset>
#include <map>
#include <string>
#include <vector>

namespace vorti {
namespace {

struct Size {
  const char* name;
  const uint8_t* (*glyph)(uint8_t);
  int rows;
};
const Size kSizes[] = {{"8x8", Glyph8x8, 8}, {"8x16", Glyph8x16, 16}};

int PixelsOn(const Size& size, uint8_t code) {
  int on = 0;
  for (int row = 0; row < size.rows; ++row)
    on += static_cast<int>(std::bitset<8>(size.glyph(code)[row]).count());
  return on;
}

// Pixels on in the part of the cell given by columns [x0, x1) and rows [y0, y1) of an 8 x 8 grid.
int PixelsOnIn(const Size& size, uint8_t code, int x0, int x1, int y0, int y1) {
  // Scale is 1 or 2. Grid rows 4 to 8 of the 8x16 font are rows 8 to 15, so a lower half block
  // counts 8 * 8 = 64 pixels, which is 4 * 16.
  const int scale = size.rows / 8;
  int on = 0;
  // Bit 7 is the leftmost column, hence the shift by 7 - x.
  for (int row = y0 * scale; row < y1 * scale; ++row)
    for (int x = x0; x < x1; ++x) on += (size.glyph(code)[row] >> (7 - x)) & 1;
  return on;
}

TEST(FontsTest, BlocksAndBlanks) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    EXPECT_EQ(PixelsOn(size, 219), 8 * size.rows) << "the full block";
    EXPECT_EQ(PixelsOn(size, 32), 0);
    EXPECT_EQ(PixelsOn(size, 0), 0);
    EXPECT_EQ(PixelsOn(size, 255), 0) << "the no-break space";
    // The half blocks 220 to 223, bottom, left, right, top: their halves.
    EXPECT_EQ(PixelsOnIn(size, 220, 0, 8, 4, 8), 4 * size.rows);
    EXPECT_EQ(PixelsOnIn(size, 220, 0, 8, 0, 4), 0);
    EXPECT_EQ(PixelsOnIn(size, 221, 0, 4, 0, 8), 4 * size.rows);
    EXPECT_EQ(PixelsOnIn(size, 221, 4, 8, 0, 8), 0);
    EXPECT_EQ(PixelsOnIn(size, 222, 4, 8, 0, 8), 4 * size.rows);
    EXPECT_EQ(PixelsOnIn(size, 222, 0, 4, 0, 8), 0);
    // Grid row 3 is left out: in the 16-row font it is rows 6 and 7, and a block 7 rows high fills
    // just one of them.
    EXPECT_EQ(PixelsOnIn(size, 223, 0, 8, 0, 3), 3 * size.rows);  // the VGA's is 7 rows of 16 high
    EXPECT_EQ(PixelsOnIn(size, 223, 0, 8, 4, 8), 0);
    EXPECT_EQ(PixelsOnIn(size, 248, 0, 8, 5, 8), 0) << "the degree sign sits high";
    EXPECT_GT(PixelsOnIn(size, 248, 0, 8, 0, 4), 0);
    EXPECT_EQ(PixelsOnIn(size, '_', 0, 8, 0, 4), 0) << "the underscore sits low";
  }
}

// Every character that the program writes has a glyph of its own.
TEST(FontsTest, TheProgramsCharactersAreDistinctGlyphs) {
  std::vector<uint8_t> codes;
  for (int c = 33; c < 127; ++c) codes.push_back(static_cast<uint8_t>(c));
  for (int c : {133, 138, 219, 248}) codes.push_back(static_cast<uint8_t>(c));
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    std::map<std::string, uint8_t> seen;
    for (uint8_t code : codes) {
      EXPECT_GT(PixelsOn(size, code), 0) << "code " << int{code};
      // The length is passed because a blank row is a zero byte, which would end a C string early
      // and make different glyphs look equal.
      const std::string rows(reinterpret_cast<const char*>(size.glyph(code)), static_cast<size_t>(size.rows));
      auto [it, fresh] = seen.emplace(rows, code);
      EXPECT_TRUE(fresh) << "codes " << int{code} << " and " << int{it->second} << " look the same";
    }
  }
}

TEST(FontsTest, AccentsSitOnTheirLetters) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(size.name);
    for (auto [accented, letter] : {std::pair<uint8_t, uint8_t>{133, 'a'}, {138, 'e'}}) {
      // The accent must add pixels in the top three grid rows.
      EXPECT_GT(PixelsOnIn(size, accented, 0, 8, 0, 3), PixelsOnIn(size, letter, 0, 8, 0, 3));
      EXPECT_EQ(PixelsOnIn(size, accented, 0, 8, 5, 8), PixelsOnIn(size, letter, 0, 8, 5, 8))
          << "the same letter below the accent";
    }
  }
}

}  // namespace
}  // namespace vorti
