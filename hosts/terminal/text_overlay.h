// The texts that the graphics kernel drew on the framebuffer, as terminal characters over a picture of it in
// symbols: a person reads "t = 2.00E-04" in the framebuffer, where chafa's symbols of the 8 x 8 glyphs are a
// blur.
//
// The machine's record of the texts (Machine::DrawnTexts) tells where texts were drawn; what of them still
// shows is read in the framebuffer, character by character: a character whose glyph pixels all still have
// its text's colour is shown, one that a later drawing changed (the warning under its eraser, a readout
// under the next step's red field) is left to the picture. Blanks and full blocks at the ends of a text are
// the picture's too: they hold nothing to read, and a leading blank may lie over a frame's edge.
//
// Where a cell of the picture covers at most 8 framebuffer pixels across (Fits: 80 cells or more), a text of
// n characters at any size fits in n cells: its characters go one to a cell, from the cell of its left end,
// on the row of cells that covers most of its pixel rows, each in its text's colour on the colour that lies
// around its glyph (the red field under a readout's number). At 80 x 25 (8 x 19.2 pixels a cell) a
// character of size 1 covers one cell across and less than one down; one of size 2 (the readouts) covers two
// across, and its text takes the left half of its width, so that it reads as the program wrote it, not
// spaced out. Rows of 16 pixels and more hold a row of captions each; in fewer, where a text meets an earlier
// one on its row of cells, the later one goes a row down, and the texts below it that it then meets with it,
// where the last of them finds a row that is free; where none is, the later one shows and the earlier one not
// at all. Under the shown characters'
// cells of the framebuffer the picture gets the colour around the text, so that no piece of a glyph, nor the
// rest of a field under it, shows beside the characters.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace vorti {

struct OverlayCell {
  bool Shown = false;       // false: the cell is the picture's
  uint8_t Character = ' ';  // code page 437
  uint8_t Foreground = 0;   // palette indices
  uint8_t Background = 0;
  bool operator==(const OverlayCell&) const = default;
};

class TextOverlay {
 public:
  // The fewest cells across the framebuffer's width in which its texts show as characters.
  static constexpr int kColumns = Machine::kWidth / 8;
  // Whether a picture columns cells wide over the framebuffer's width can show its texts in characters.
  static bool Fits(int columns) { return columns >= kColumns; }

  // Works out the shown texts for a picture of columns x rows cells over the whole framebuffer: the cells
  // they take, and the framebuffer for the picture under them.
  void Find(const Machine& machine, int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const OverlayCell& At(int column, int row) const { return cells_[row * columns_ + column]; }
  const std::vector<OverlayCell>& Cells() const { return cells_; }  // row by row
  // The machine's framebuffer with the shown characters' cells painted in the colour around their text.
  const std::vector<uint8_t>& Frame() const { return frame_; }

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<OverlayCell> cells_;
  std::vector<uint8_t> frame_;
  std::vector<bool> claimed_;  // by row of cells
  std::vector<int> owner_;     // the text whose character a cell shows, by cell
  std::vector<bool> takes_;    // by text, the cells across that its shown characters take
};

}  // namespace vorti
