#include "platform/text_render.h"

#include "platform/fonts.h"

namespace vorti {

void RenderTextScreen(const Machine& machine, uint8_t* out, bool show_cursor) {
  for (int row = 0; row < Machine::kRows; ++row)
    for (int column = 0; column < Machine::kColumns; ++column) {
      const TextCell& cell = machine.Cell(column, row);
      const uint8_t foreground = cell.Attribute & 0x0F;
      const uint8_t background = (cell.Attribute >> 4) & 0x07;
      const bool cursor = show_cursor && column == machine.CursorColumn && row == machine.CursorRow;
      const uint8_t* glyph = Glyph8x16(cell.Character);
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = cursor && y >= 14 ? 0xFF : glyph[y];
        uint8_t* pixel = out + (row * 16 + y) * kTextPixelWidth + column * 8;
        for (int x = 0; x < 8; ++x) pixel[x] = bits & (0x80 >> x) ? foreground : background;
      }
    }
}

}  // namespace vorti
