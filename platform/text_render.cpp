/*
 * Draws text cells eight pixels at a time. A table built at compile time widens each glyph row to
 * a byte mask, which then selects foreground or background for eight palette indices at once; the
 * full screen is the single-row drawing repeated.
 */
#include "platform/text_render.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/fonts.h"

namespace vorti {
namespace {

// For each glyph row, its eight pixels as bytes: 0xFF where the glyph has a pixel, the leftmost (the high
// bit) first in memory.
constexpr std::array<uint64_t, 256> kRowMasks = [] {
  std::array<uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int x = 0; x < 8; ++x) {
      if (!(bits & (0x80 >> x))) continue;
      // The first byte in memory is the lowest on little-endian hosts, the highest on others: bits
      // 0x80 gives 0xFF or 0xFF << 56.
      const int byte = std::endian::native == std::endian::little ? x : 7 - x;
      masks[static_cast<size_t>(bits)] |= uint64_t{0xFF} << (8 * byte);
    }
  return masks;
}();

}  // namespace

void RenderTextRow(const Machine& machine, int row, uint8_t* out, bool show_cursor) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  for (int column = 0; column < Machine::kColumns; ++column) {
    const TextCell& cell = machine.Cell(column, row);
    // The product copies the index into all eight bytes without carries: attribute 0x1F gives
    // bytes of 0x0F here, 0x01 below.
    const uint64_t foreground = (cell.Attribute & 0x0Fu) * kEachByte;
    const uint64_t background = ((cell.Attribute >> 4) & 0x07u) * kEachByte;
    const bool cursor = show_cursor && column == machine.CursorColumn && row == machine.CursorRow;
    const uint8_t* glyph = Glyph8x16(cell.Character);
    uint8_t* pixels = out + column * 8;
    for (int y = 0; y < 16; ++y, pixels += kTextPixelWidth) {
      const uint64_t mask = kRowMasks[cursor && y >= 14 ? 0xFF : glyph[y]];
      const uint64_t eight = (foreground & mask) | (background & ~mask);
      // memcpy because out need not be aligned for uint64_t.
      std::memcpy(pixels, &eight, sizeof eight);
    }
  }
}

void RenderTextScreen(const Machine& machine, uint8_t* out, bool show_cursor) {
  for (int row = 0; row < Machine::kRows; ++row)
    RenderTextRow(machine, row, out + row * 16 * kTextPixelWidth, show_cursor);
}

}  // namespace vorti
