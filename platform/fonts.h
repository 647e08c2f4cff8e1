// The code page 437 glyphs: 8 x 8 for the graphics kernel's text, 8 x 16 for showing the text screen.
// Each row is one byte, its most significant bit the leftmost pixel.
#pragma once

#include <cstdint>

namespace vorti {

const uint8_t* Glyph8x8(uint8_t code);   // 8 rows
const uint8_t* Glyph8x16(uint8_t code);  // 16 rows

}  // namespace vorti
