// The picture of the machine that the window and the browser show: what the machine shows as palette
// indices, the text screen's 640 x 400 (8 x 16 glyphs, the cursor drawn where asked) or the framebuffer's
// 640 x 480, then the palette's colours. The text screen is shown at 4:3 as a monitor showed it: its 400
// rows stretched to 480 by nearest neighbour, one glyph row in five drawn twice (the page's picture here,
// the window by the renderer's scaling).
#pragma once

#include <cstdint>
#include <span>

#include "platform/machine.h"

namespace vorti {

inline constexpr int kPictureWidth = Machine::kWidth;
inline constexpr int kPictureHeight = Machine::kHeight;
inline constexpr size_t kPicturePixels = static_cast<size_t>(kPictureWidth) * kPictureHeight;

// The palette indices of what the machine shows, into indices (kPicturePixels of them): the text screen's
// 640 x 400, with the cursor when show_cursor is set, or the framebuffer's 640 x 480. Returns the rows
// filled.
int RenderIndices(const Machine& machine, bool show_cursor, std::span<uint8_t, kPicturePixels> indices);

// The first rows x 640 of indices as the page's picture: opaque RGBA, rows stretched to 480.
void ExpandToRgba(std::span<const uint8_t, kPicturePixels> indices, int rows,
                  std::span<uint8_t, kPicturePixels * 4> rgba);

// A row of indices as opaque 0xAARRGGBB pixels (a window texture's ARGB8888), as many as argb holds.
void IndicesToArgb(std::span<const uint8_t> indices, std::span<uint32_t> argb);

}  // namespace vorti
