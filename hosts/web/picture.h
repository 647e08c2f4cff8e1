// The picture that the page shows of the machine: always 640 x 480 RGBA, so that the page scales it by whole
// factors only. The text screen's 400 pixel rows are stretched to its 480 by nearest neighbour, 4:3 as a
// monitor showed them (one glyph row in five drawn twice).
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

}  // namespace vorti
