// The text screen as a VGA showed it: 8 x 16 glyph cells, 640 x 400 palette indices.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace vorti {

inline constexpr int kTextPixelWidth = Machine::kColumns * 8;
inline constexpr int kTextPixelHeight = Machine::kRows * 16;

// Draws the text cells into out (kTextPixelWidth * kTextPixelHeight palette indices, row by row). With
// show_cursor, the cursor cell gets the underline cursor of the PC (its two bottom pixel rows in the cell's
// foreground colour).
void RenderTextScreen(const Machine& machine, uint8_t* out, bool show_cursor);
// The same for the text row `row` alone (0-24): its 16 pixel rows of kTextPixelWidth into out.
void RenderTextRow(const Machine& machine, int row, uint8_t* out, bool show_cursor);

}  // namespace vorti
