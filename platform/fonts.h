// The code page 437 glyphs: 8 x 8 for the graphics kernel's text, 8 x 16 for showing the text screen.
// Each row is one byte, its most significant bit the leftmost pixel.
#pragma once

#include <cstdint>

#include "platform/font_data.h"

namespace vorti {

// 8 rows; inline, for the graphics kernel's text at every animation step.
inline const uint8_t* Glyph8x8(uint8_t code) {
  return font_data::kGlyphs8x8[code];
}
const uint8_t* Glyph8x16(uint8_t code);  // 16 rows

}  // namespace vorti
