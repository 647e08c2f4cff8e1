// The glyph tables that the build generates from Debian's console fonts (platform/fontgen).
#pragma once

#include <cstdint>

namespace vorti::font_data {

extern const uint8_t kGlyphs8x8[256][8];
extern const uint8_t kGlyphs8x16[256][16];

}  // namespace vorti::font_data
