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

// A text as Find works it out.
struct Placed {
  Character Examined[DrawnText::kMaxLength];
  uint8_t Surrounding = 0;
  bool Shows = false;  // some of its characters
  int Upper = 0;       // the rows of cells that cover it most: one, or two next to each other
  int Row = 0;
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

// Calls shown(i) for each character of a text that shows: the runs of intact characters, without the
// unreadable ones at their ends.
template <typename Shown>
void ForEachShown(const Placed& p, int length, Shown shown) {
  for (int begin = 0; begin < length;) {
    int end = begin;
    while (end < length && p.Examined[end].Intact) ++end;
    int from = begin, to = end;
    while (from < to && !p.Examined[from].Readable) ++from;
    while (to > from && !p.Examined[to - 1].Readable) --to;
    for (int i = from; i < to; ++i) shown(i);
    begin = std::max(end, begin + 1);
  }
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
  auto row_start = [rows](int row) { return row * Machine::kHeight / rows; };
  // The rows of cells that cover most of the pixel rows from top to bottom: one, or two that cover as much
  // (at 25 rows, a caption 16 pixels below another may lie half in each).
  auto rows_covering = [&](int top, int bottom, int& upper, int& lower) {
    int most = 0;
    for (int r = ((top + 1) * rows - 1) / Machine::kHeight; r < rows && row_start(r) < bottom; ++r) {
      const int covered = std::min(bottom, row_start(r + 1)) - std::max(top, row_start(r));
      if (covered > most) {
        most = covered;
        upper = lower = r;
      } else if (covered == most) {
        lower = r;
      }
    }
  };

  // What of each text shows, and the rows that it may go to; a row is claimed by a text that covers it more
  // than any other row.
  const int count = machine.DrawnTextCount;
  std::array<Placed, Machine::kMaxDrawnTexts> placed;
  claimed_.assign(static_cast<size_t>(rows), false);
  for (int n = 0; n < count; ++n) {
    const DrawnText& t = machine.DrawnTexts[n];
    Placed& p = placed[static_cast<size_t>(n)];
    p.Surrounding = Surrounding(machine, t);
    p.Shows = false;
    for (int i = 0; i < t.Length; ++i) {
      p.Examined[i] = Examine(machine, t, i, p.Surrounding);
      p.Shows = p.Shows || (p.Examined[i].Intact && p.Examined[i].Readable);
    }
    rows_covering(t.Top, t.Top + 8 * t.Size, p.Upper, p.Row);
    if (p.Shows && p.Upper == p.Row) claimed_[static_cast<size_t>(p.Row)] = true;
  }

  // The cells across that each text's shown characters take, by text.
  const auto width = static_cast<size_t>(columns);
  takes_.assign(static_cast<size_t>(count) * width, false);
  auto takes = [&](int n, int column) {
    return bool(takes_[static_cast<size_t>(n) * width + static_cast<size_t>(column)]);
  };
  auto meet = [&](int a, int b) {
    for (int c = 0; c < columns; ++c)
      if (takes(a, c) && takes(b, c)) return true;
    return false;
  };
  for (int n = 0; n < count; ++n) {
    Placed& p = placed[static_cast<size_t>(n)];
    if (!p.Shows) continue;
    const DrawnText& t = machine.DrawnTexts[n];
    // Of two rows that cover it as much, the lower one (which holds its middle row), unless another text
    // claims it and none the upper one.
    if (claimed_[static_cast<size_t>(p.Row)] && !claimed_[static_cast<size_t>(p.Upper)]) p.Row = p.Upper;
    ForEachShown(p, t.Length, [&](int i) {
      if (const int column = column_of(t.Left) + i; column < columns)
        takes_[static_cast<size_t>(n) * width + static_cast<size_t>(column)] = true;
    });
  }
  // A text that meets an earlier one on its row goes a row down, and so does each later text that it then
  // meets there, one below the other, where the last of them comes to a row in the picture that no other text
  // takes where it would: a column of captions in rows too low for them stays whole, in its order. Where
  // there is no such row, the later text takes the row's cells of both.
  std::array<int, Machine::kMaxDrawnTexts> chain;
  for (int n = 0; n < count; ++n) {
    const Placed& p = placed[static_cast<size_t>(n)];
    if (!p.Shows) continue;
    bool met = false;
    for (int m = 0; m < n && !met; ++m)
      met = placed[static_cast<size_t>(m)].Shows && placed[static_cast<size_t>(m)].Row == p.Row && meet(m, n);
    if (!met) continue;
    int length = 0;
    chain[length++] = n;
    for (int row = p.Row + 1; row < rows; ++row) {
      int below = -1, others = 0;
      for (int j = 0; j < count; ++j) {
        const Placed& q = placed[static_cast<size_t>(j)];
        if (j != n && q.Shows && q.Row == row && meet(chain[length - 1], j)) {
          below = j;
          ++others;
        }
      }
      if (others == 0) {
        for (int k = 0; k < length; ++k) ++placed[static_cast<size_t>(chain[k])].Row;
        break;
      }
      // Only a later text moves, and only one: two that it meets would have to share the row below.
      if (others > 1 || below < n) break;
      chain[length++] = below;
    }
  }

  owner_.assign(cells_.size(), -1);
  // Oldest first: a later text that meets an earlier one on its row of cells takes the row's cells of both.
  for (int n = 0; n < count; ++n) {
    const DrawnText& t = machine.DrawnTexts[n];
    const Placed& p = placed[static_cast<size_t>(n)];
    if (!p.Shows) continue;
    const int cell = 8 * t.Size;
    const int first_column = column_of(t.Left);
    const int row = p.Row;
    const size_t row_begin = static_cast<size_t>(row) * static_cast<size_t>(columns);
    ForEachShown(p, t.Length, [&](int i) {
      const int column = first_column + i;
      if (column < columns) {
        const size_t at = row_begin + static_cast<size_t>(column);
        // Half of an earlier text on the row would be neither of them.
        if (const int met = owner_[at]; met >= 0 && met != n) {
          for (size_t c = row_begin; c < row_begin + width; ++c) {
            if (owner_[c] == met) {
              cells_[c] = {};
              owner_[c] = -1;
            }
          }
        }
        cells_[at] = {true, t.Characters[i], t.Colour, p.Examined[i].Background};
        owner_[at] = n;
      }
      const int left = t.Left + i * cell;
      for (int y = t.Top; y < t.Top + cell; ++y)
        std::fill_n(&frame_[static_cast<size_t>(y) * Machine::kWidth + static_cast<size_t>(left)], cell,
                    p.Surrounding);
    });
  }
}

}  // namespace vorti
