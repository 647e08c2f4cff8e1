// The picture of the machine: the page's always 640 x 480 RGBA in the palette's colours, the text screen's
// 400 rows stretched to 480 by nearest neighbour, none lost; the window's rows as ARGB.
#include "hosts/common/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/text_render.h"

namespace vorti {
namespace {

uint32_t RgbaAt(const std::vector<uint8_t>& rgba, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kPictureWidth + x) * 4;
  EXPECT_EQ(rgba[i + 3], 0xFF) << "at " << x << ", " << y;
  return static_cast<uint32_t>(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
}

class PictureTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> Expand(int rows) {
    std::vector<uint8_t> rgba(kPicturePixels * 4);
    ExpandToRgba(std::span<const uint8_t, kPicturePixels>(indices_), rows,
                 std::span<uint8_t, kPicturePixels * 4>(rgba));
    return rgba;
  }
  int Render(bool cursor) {
    return RenderIndices(*machine_, cursor, std::span<uint8_t, kPicturePixels>(indices_));
  }

  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();  // too big for the stack
  std::vector<uint8_t> indices_ = std::vector<uint8_t>(kPicturePixels, 0);
};

TEST_F(PictureTest, GraphicsScreenIsTheFramebufferInThePalettesColours) {
  machine_->Mode = DisplayMode::Graphics;
  for (int y = 0; y < Machine::kHeight; ++y)
    for (int x = 0; x < Machine::kWidth; ++x) machine_->Pixel(x, y) = static_cast<uint8_t>((x + 3 * y) % 16);
  ASSERT_EQ(Render(false), Machine::kHeight);
  const std::vector<uint8_t> rgba = Expand(Machine::kHeight);
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {5, 7}, {320, 240}, {0, 479}, {639, 479}})
    EXPECT_EQ(RgbaAt(rgba, x, y), kPalette[(x + 3 * y) % 16]) << "at " << x << ", " << y;
}

TEST_F(PictureTest, TextScreenIsTheRenderedCellsWithTheirCursor) {
  machine_->Cell(0, 0) = {'A', 0x1E};
  machine_->CursorColumn = 3;
  machine_->CursorRow = 24;
  std::vector<uint8_t> expected(static_cast<size_t>(kTextPixelWidth) * kTextPixelHeight);
  for (const bool cursor : {false, true}) {
    SCOPED_TRACE(cursor ? "with the cursor" : "without the cursor");
    RenderTextScreen(*machine_, expected.data(), cursor);
    ASSERT_EQ(Render(cursor), kTextPixelHeight);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), indices_.begin()));
  }
}

// Each of the 400 rows carries its number in its first 9 pixels (white for a 1 bit), so that every row of the
// picture tells which row it came from.
TEST_F(PictureTest, TextRowsAreStretchedToFourThirdsWithNoneLost) {
  for (int y = 0; y < kTextPixelHeight; ++y)
    for (int bit = 0; bit < 9; ++bit)
      indices_[static_cast<size_t>(y) * kPictureWidth + bit] = (y >> bit & 1) ? 15 : 0;
  const std::vector<uint8_t> rgba = Expand(kTextPixelHeight);
  std::vector<int> times(kTextPixelHeight, 0);
  int previous = 0;
  for (int y = 0; y < kPictureHeight; ++y) {
    int source = 0;
    for (int bit = 0; bit < 9; ++bit) source |= (RgbaAt(rgba, bit, y) == 0xFFFFFF ? 1 : 0) << bit;
    ASSERT_LT(source, kTextPixelHeight) << "row " << y;
    EXPECT_GE(source, previous) << "row " << y;
    EXPECT_LE(source - previous, 1) << "row " << y;
    previous = source;
    ++times[source];
  }
  EXPECT_EQ(previous, kTextPixelHeight - 1);
  int doubled = 0;
  for (int y = 0; y < kTextPixelHeight; ++y) {
    EXPECT_GE(times[y], 1) << "source row " << y;
    EXPECT_LE(times[y], 2) << "source row " << y;
    doubled += times[y] == 2;
  }
  EXPECT_EQ(doubled, kPictureHeight - kTextPixelHeight);
}

// The window's texture takes a row at a time as ARGB8888.
TEST(PictureArgbTest, IndicesBecomeOpaquePaletteColours) {
  std::vector<uint8_t> indices;
  for (int i = 0; i < 16; ++i) indices.push_back(static_cast<uint8_t>(i));
  indices.push_back(0xF4);  // only the low nibble is a colour
  std::vector<uint32_t> argb(indices.size() + 1, 0x12345678);
  IndicesToArgb(indices, std::span<uint32_t>(argb).first(indices.size()));
  for (size_t i = 0; i < indices.size(); ++i)
    EXPECT_EQ(argb[i], 0xFF000000u | kPalette[indices[i] & 0x0F]) << i;
  EXPECT_EQ(argb.back(), 0x12345678u) << "written past the row";
}

}  // namespace
}  // namespace vorti
