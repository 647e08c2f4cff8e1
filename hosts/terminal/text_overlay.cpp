#include "hosts/terminal/text_overlay.h"

#include <algorithm>
#include <array>

#include "platform/fonts.h"

namespace vorti {
namespace {

// The commonest of the colours counted; fallback where none was.
uint8_t Commonest(const std::array<int, 16>& count, uint8_t fallback) {
  const auto most = std::max_element(count.begin(), count.end());
  return *most > 0 ? static_cast<uint8_t>(most - count.begin()) : fallback;
}

// The colour that lies around a text: the commonest on the ring of pixels just outside its cells.
uint8_t Surrounding(const Machine& m, const DrawnText& t) {
  const int cell = 8 * t.Size;
  const int left = t.Left - 1, right = t.Left + cell * t.Length, top = t.Top - 1, bottom = t.Top + cell;
  std::array<int, 16> count{};
  auto add = [&](int x, int y) {
    if (x >= 0 && x < Machine::kWidth && y >= 0 && y < Machine::kHeight) ++count[m.Pixel(x, y) & 15];
  };
  for (int x = left; x <= right; ++x) {
    add(x, top);
    add(x, bottom);
  }
  for (int y = top + 1; y < bottom; ++y) {
    add(left, y);
    add(right, y);
  }
  return Commonest(count, 0);
}

struct Character {
  bool Intact = false;    // every glyph pixel still in the text's colour
  bool Readable = false;  // a glyph with some pixels set and some not, in a colour apart from its ground
  uint8_t Background = 0;
};

Character Examine(const Machine& m, const DrawnText& t, int index, uint8_t surrounding) {
  const int s = t.Size, cell = 8 * s;
  const int left = t.Left + index * cell;
  const uint8_t* glyph = Glyph8x8(t.Characters[index]);
  std::array<int, 16> ground{};
  int set = 0;
  for (int row = 0; row < cell; ++row) {
    const uint8_t bits = glyph[row / s];
    for (int column = 0; column < cell; ++column) {
      const uint8_t p = m.Pixel(left + column, t.Top + row) & 15;
      if (bits & (0x80 >> (column / s))) {
        if (p != t.Colour) return {};
        ++set;
      } else {
        ++ground[p];
      }
    }
  }
  Character c;
  c.Intact = true;
  c.Background = Commonest(ground, surrounding);
  c.Readable = set > 0 && set < cell * cell && c.Background != t.Colour;
  return c;
}

}  // namespace

void TextOverlay::Find(const Machine& machine, int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  cells_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), OverlayCell{});
  frame_.assign(machine.Frame.begin(), machine.Frame.end());
  if (!Fits(columns) || rows <= 0) return;
  // The cell that holds a framebuffer pixel, as the picture's scaling puts it there: cell c covers the
  // columns from c * width / columns up to the next cell's first.
  auto column_of = [columns](int x) { return ((x + 1) * columns - 1) / Machine::kWidth; };
  auto row_of = [rows](int y) { return ((y + 1) * rows - 1) / Machine::kHeight; };

  Character examined[DrawnText::kMaxLength];
  // Oldest first: a later text over an earlier one takes the cells they share.
  for (int n = 0; n < machine.DrawnTextCount; ++n) {
    const DrawnText& t = machine.DrawnTexts[n];
    const int cell = 8 * t.Size;
    const uint8_t surrounding = Surrounding(machine, t);
    for (int i = 0; i < t.Length; ++i) examined[i] = Examine(machine, t, i, surrounding);
    const int first_column = column_of(t.Left);
    const int row = row_of(t.Top + cell / 2);
    for (int begin = 0; begin < t.Length;) {
      // A run of intact characters, without the unreadable ones at its ends.
      int end = begin;
      while (end < t.Length && examined[end].Intact) ++end;
      int from = begin, to = end;
      while (from < to && !examined[from].Readable) ++from;
      while (to > from && !examined[to - 1].Readable) --to;
      for (int i = from; i < to; ++i) {
        const int column = first_column + i;
        if (column < columns) {
          cells_[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] = {
              true, t.Characters[i], t.Colour, examined[i].Background};
        }
        const int left = t.Left + i * cell;
        for (int y = t.Top; y < t.Top + cell; ++y)
          std::fill_n(&frame_[static_cast<size_t>(y) * Machine::kWidth + static_cast<size_t>(left)], cell,
                      surrounding);
      }
      begin = std::max(end, begin + 1);
    }
  }
}

}  // namespace vorti
