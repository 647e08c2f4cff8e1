/*
 * Serves 16-row glyphs as pointers into the generated static table.
 */
#include "platform/fonts.h"

#include "platform/font_data.h"

namespace vorti {

const uint8_t* Glyph8x16(uint8_t code) {
  // No bounds check: a uint8_t cannot exceed the 256 entries.
  return font_data::kGlyphs8x16[code];
}

}  // namespace vorti
