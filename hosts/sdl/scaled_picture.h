// The machine's picture at the size of its place in the window, drawn by the CPU for a renderer that draws on
// the CPU as well (SDL's software renderer, or a GL of Mesa's llvmpipe), so that the renderer only has a copy
// left to do: one pass from the palette indices to the place's pixels (straight into a texture), and only
// where the indices changed.
//
// Sharp, it is the picture enlarged by whole factors by nearest neighbour and that scaled down to the place
// linearly, in one pass: a precomputed map of each column and each row gives the picture's pixel that a pixel
// of the place lies in or, at the pixels' edges, the two that it lies between and their weights. A pixel of
// the place thus takes the colour of one pixel of the picture, or a mix of two (across or down) or of four.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorti {

struct PictureArea {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

class ScaledPicture {
 public:
  // The picture of 640 x rows (rows at most 480) in width x height pixels: enlarged by factor_x across and
  // factor_y down, then, when linear, smoothly down to that size; otherwise by nearest neighbour alone. A
  // size or a way other than the last forgets what was drawn: the next Update gives all of the place.
  void Plan(int width, int height, int rows, int factor_x, int factor_y, bool linear);

  // Takes indices, the planned rows of 640 palette indices each, as the picture from now on. Returns the
  // rectangles of the place whose pixels differ from those of the last picture (overlapping by a pixel or
  // so where they meet), all of the place the first time, none when nothing changed.
  const std::vector<PictureArea>& Update(std::span<const uint8_t> indices);

  // The next Update gives all of the place, as after Plan.
  void Forget() { taken_ = false; }

  // Draws the pixels of the rectangle area of the place from indices (as given to Update), 0xFFRRGGBB, into
  // pixels, a row every pitch pixels from the area's top left corner. Writes each of them, reads none.
  void Draw(std::span<const uint8_t> indices, const PictureArea& area, uint32_t* pixels, size_t pitch);

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  // Where a pixel of the place takes its colour from along one axis: the picture's pixel First, mixed with
  // the next one, Second, by Weight 256ths of it. Weight 0: First alone, and Second is First.
  struct Tap {
    uint16_t First = 0;
    uint16_t Second = 0;
    uint16_t Weight = 0;
  };
  static std::vector<Tap> MapAxis(int size, int source, int factor, bool linear);
  // The pixels [first, end) of the place along an axis whose colour comes from the picture's [from, to).
  static std::pair<int, int> Reach(const std::vector<Tap>& taps, int from, int to);

  // Notes the place's pixels that the picture's columns [left, right) of rows [top, bottom) reach.
  void Changed(int left, int right, int top, int bottom);
  // The picture's row across the place's columns [first, end).
  void Resample(const uint8_t* row, int first, int end, uint32_t* out) const;

  int width_ = 0;
  int height_ = 0;
  int rows_ = 0;
  int factor_x_ = 0;
  int factor_y_ = 0;
  bool linear_ = false;
  std::vector<Tap> column_taps_;
  std::vector<Tap> row_taps_;
  std::vector<uint8_t> taken_indices_;  // the picture of the last Update
  bool taken_ = false;
  std::vector<uint32_t> lines_[2];  // a picture's row resampled across, by the row's parity
  std::vector<PictureArea> changed_;
};

}  // namespace vorti
