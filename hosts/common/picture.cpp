/*
 * Turns what the machine shows into palette indices, and those into colours for the page or a
 * window texture. The row count from RenderIndices is what ExpandToRgba takes as rows.
 */
#include "hosts/common/picture.h"

#include <algorithm>

#include "platform/text_render.h"

namespace vorti {

int RenderIndices(const Machine& machine, bool show_cursor, std::span<uint8_t, kPicturePixels> indices) {
  if (machine.Mode == DisplayMode::Text) {
    RenderTextScreen(machine, indices.data(), show_cursor);
    return kTextPixelHeight;
  }
  std::copy(machine.Frame.begin(), machine.Frame.end(), indices.begin());
  return Machine::kHeight;
}

void ExpandToRgba(std::span<const uint8_t, kPicturePixels> indices, int rows,
                  std::span<uint8_t, kPicturePixels * 4> rgba) {
  uint8_t* out = rgba.data();
  for (int y = 0; y < kPictureHeight; ++y) {
    // With 400 rows, y from 0 to 6 reads rows 0, 0, 1, 2, 3, 4, 5; with 480 each row is read once.
    const uint8_t* row = indices.data() + static_cast<size_t>(y * rows / kPictureHeight) * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint32_t colour = kPalette[row[x] & 0x0F];
      *out++ = static_cast<uint8_t>(colour >> 16);
      *out++ = static_cast<uint8_t>(colour >> 8);
      *out++ = static_cast<uint8_t>(colour);
      *out++ = 0xFF;
    }
  }
}

void IndicesToArgb(std::span<const uint8_t> indices, std::span<uint32_t> argb) {
  // The shorter span ends the row.
  for (size_t x = 0; x < argb.size() && x < indices.size(); ++x)
    argb[x] = 0xFF000000u | kPalette[indices[x] & 0x0F];
}

}  // namespace vorti
