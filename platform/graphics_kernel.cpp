#include "platform/graphics_kernel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "platform/host.h"

namespace vorti {
namespace {

constexpr int16_t kOk = 0, kNotDetected = -2, kInvalidDriver = -4, kFontNotFound = -8, kInvalidMode = -10,
                  kError = -11;
constexpr int16_t kVga = 9, kVgaHigh = 2;  // the 640 x 480 16-colour mode

constexpr uint16_t kSolid = 0xFFFF;
constexpr uint16_t kCentreLine = 0xFFCC;  // long dash, gap, short dash, gap: 10, 2, 2, 2 pixels
constexpr int kImageHeader = 4;           // width and height, 16 bits each, low byte first

struct Graphics {
  int16_t result = kOk;
  uint16_t line_mask = kSolid;  // bit 15 for the first pixel of a line, bit 14 for the next...
  int thickness = 1;
  uint8_t colour = 15;
  uint8_t fill_colour = 15;
  int text_size = 1;
  bool text_bottom = false;  // the point of OutTextXY is the text's bottom row, not its top one
};

Graphics g_graphics;

// What the kernel drew on the framebuffer since its last paste of an image, so that pasting the same bytes
// at the same place again rewrites only that: each row's 32-pixel columns drawn over (bit c for pixels 32c to
// 32c + 31), marked by every drawing primitive, and the image as it was pasted. The framebuffer is the
// kernel's alone to write, hosts only read it: nothing else can have changed a pixel under the image.
constexpr int kColumnsOf32 = Machine::kWidth / 32;
static_assert(kColumnsOf32 < 32, "a row's marks fit one word, with a bit to spare");

struct Drawn {
  std::array<uint32_t, Machine::kHeight> rows{};
  int32_t top = Machine::kHeight;  // the rows with marks, none while top > bottom
  int32_t bottom = -1;
};

Drawn g_drawn;

struct LastPaste {
  bool valid = false;  // the framebuffer under the image held it, but for what g_drawn marks
  int32_t x = 0, y = 0;
  int32_t bytes = 0;
  std::array<uint8_t, 0xFFFF> image;  // a bigger one is not kept (GetImage makes none)
};

LastPaste g_last_paste;

// Screen pixels [left, right] x [top, bottom], all on the screen, drawn over.
// The 32-pixel columns that hold pixels left to right of a row, both on the screen.
inline uint32_t ColumnsOf32(int32_t left, int32_t right) {
  return (~uint32_t{0} >> (31 - static_cast<uint32_t>(right) / 32)) &
         (~uint32_t{0} << (static_cast<uint32_t>(left) / 32));
}

inline void MarkDrawn(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  const uint32_t columns = ColumnsOf32(left, right);
  for (int32_t y = top; y <= bottom; ++y) g_drawn.rows[y] |= columns;
  g_drawn.top = std::min(g_drawn.top, top);
  g_drawn.bottom = std::max(g_drawn.bottom, bottom);
}

void ClearDrawn() {
  if (g_drawn.top <= g_drawn.bottom)
    std::fill(g_drawn.rows.begin() + g_drawn.top, g_drawn.rows.begin() + g_drawn.bottom + 1, 0);
  g_drawn.top = Machine::kHeight;
  g_drawn.bottom = -1;
}

void ForgetLastPaste() {
  g_last_paste.valid = false;
}

// Records a refused call for GraphResult; the call then changes nothing.
bool Accept(bool ok) {
  if (!ok) g_graphics.result = kError;
  return ok;
}

bool OnScreen(int32_t x, int32_t y) {
  return x >= 0 && x < Machine::kWidth && y >= 0 && y < Machine::kHeight;
}

void Plot(Machine& m, int32_t x, int32_t y, uint8_t colour) {
  if (!OnScreen(x, y)) return;
  m.Pixel(x, y) = colour;
  MarkDrawn(x, x, y, y);
}

void FillRect(Machine& m, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, Machine::kWidth - 1);
  bottom = std::min(bottom, Machine::kHeight - 1);
  if (left > right || top > bottom) return;
  MarkDrawn(left, right, top, bottom);
  for (int32_t y = top; y <= bottom; ++y)
    for (int32_t x = left; x <= right; ++x) m.Pixel(x, y) = colour;
}

// DrawLine's walk where the line and its side lines lie wholly on the screen, as the animation's vectors do:
// the same points without clipping each. It moves along the major axis at every one of its steps (and along
// the other where the error says so), which lets it keep a single error term for both directions: e is
// DrawLine's error for an x-major line and minus it for a y-major one. What it draws on each row is marked
// once per run of points on that row (x-major) or once per point (y-major).
template <bool kXMajor, bool kSolid>
void WalkOnScreen(Machine& m, int32_t x1, int32_t y1, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                  int32_t spread) {
  const int32_t major = kXMajor ? dx : dy, minor = kXMajor ? dy : dx;
  const ptrdiff_t major_step = kXMajor ? sx : sy * Machine::kWidth;
  const ptrdiff_t minor_step = kXMajor ? sy * Machine::kWidth : sx;
  constexpr ptrdiff_t kSide = kXMajor ? Machine::kWidth : 1;
  const uint8_t colour = g_graphics.colour;
  const uint16_t mask = g_graphics.line_mask;
  const int32_t spread_rows = kXMajor ? spread : 0, spread_columns = kXMajor ? 0 : spread;
  const int32_t y2 = y1 + sy * (kXMajor ? minor : major);
  g_drawn.top = std::min(g_drawn.top, std::min(y1, y2) - spread_rows);
  g_drawn.bottom = std::max(g_drawn.bottom, std::max(y1, y2) + spread_rows);
  uint8_t* point = &m.Pixel(x1, y1);
  int32_t column = x1, row = y1;
  int32_t run_start = x1;  // x-major: the first column drawn on this row
  uint32_t columns = ColumnsOf32(column - spread_columns, column + spread_columns);  // y-major: this point's
  auto mark_run = [&] {
    const uint32_t run = ColumnsOf32(std::min(run_start, column), std::max(run_start, column));
    for (int32_t y = row - spread_rows; y <= row + spread_rows; ++y) g_drawn.rows[y] |= run;
  };
  int32_t e = major - minor;
  for (int32_t step = 0;; ++step) {
    if (kSolid || mask & (0x8000u >> (step % 16))) {
      point[0] = colour;
      if (spread != 0) point[-kSide] = point[kSide] = colour;
    }
    if constexpr (!kXMajor) g_drawn.rows[row] |= columns;
    if (step == major) break;
    const bool sideways = 2 * e < major;
    e += (sideways ? major : 0) - minor;
    point += major_step + (sideways ? minor_step : 0);
    if constexpr (kXMajor) {
      if (sideways) {
        mark_run();
        row += sy;
        run_start = column + sx;
      }
      column += sx;
    } else {
      row += sy;
      if (sideways) {
        column += sx;
        columns = ColumnsOf32(column - spread_columns, column + spread_columns);
      }
    }
  }
  if constexpr (kXMajor) mark_run();
}

// Bresenham from end to end, both drawn, the dash pattern counted from the first end. A thick line is three
// parallel ones, side by side across its major direction. Every point is visited and clipped on its own: a
// line of the 16-bit range has at most 2^17 of them.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Machine& m = TheMachine();
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool x_major = dx >= dy;
  int32_t error = dx - dy;
  const int32_t spread = g_graphics.thickness == 3 ? 1 : 0;
  const int32_t spread_x = x_major ? 0 : spread, spread_y = x_major ? spread : 0;
  if (std::min(x1, x2) - spread_x >= 0 && std::max(x1, x2) + spread_x < Machine::kWidth &&
      std::min(y1, y2) - spread_y >= 0 && std::max(y1, y2) + spread_y < Machine::kHeight) {
    const bool solid = g_graphics.line_mask == kSolid;
    if (x_major)
      (solid ? WalkOnScreen<true, true> : WalkOnScreen<true, false>)(m, x1, y1, dx, dy, sx, sy, spread);
    else
      (solid ? WalkOnScreen<false, true> : WalkOnScreen<false, false>)(m, x1, y1, dx, dy, sx, sy, spread);
    return;
  }
  for (unsigned step = 0;; ++step) {
    if (g_graphics.line_mask & (0x8000u >> (step % 16))) {
      if (g_graphics.thickness == 3) {
        for (int32_t side = -1; side <= 1; ++side)
          Plot(m, x_major ? x1 : x1 + side, x_major ? y1 + side : y1, g_graphics.colour);
      } else {
        Plot(m, x1, y1, g_graphics.colour);
      }
    }
    if (x1 == x2 && y1 == y2) return;
    const int32_t twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      x1 += sx;
    }
    if (twice < dx) {
      error += dx;
      y1 += sy;
    }
  }
}

struct Rect {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
};

Rect Normalised(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

int32_t PackedRowBytes(int32_t width) {
  return (width + 1) / 2;
}

// The size of the image of r, or 0 when it would not fit the 16-bit size.
int32_t ImageBytes(const Rect& r) {
  if (r.Width() > 0xFFFF || r.Height() > 0xFFFF) return 0;
  const int64_t bytes = kImageHeader + int64_t{PackedRowBytes(r.Width())} * r.Height();
  return bytes <= 0xFFFF ? static_cast<int32_t>(bytes) : 0;
}

void WriteHeader(uint8_t* out, int32_t width, int32_t height) {
  out[0] = static_cast<uint8_t>(width & 0xFF);
  out[1] = static_cast<uint8_t>(width >> 8);
  out[2] = static_cast<uint8_t>(height & 0xFF);
  out[3] = static_cast<uint8_t>(height >> 8);
}

// Sixteen pixels in one go, for what the animation draws at every step.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

// A glyph row at text size 2, indexed by its bits: 0xFF under every set bit, two bytes for each.
const std::array<Bytes16, 256>& DoubleWidthMasks() {
  static const std::array<Bytes16, 256> masks = [] {
    std::array<Bytes16, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
      for (int i = 0; i < 16; ++i) table[bits][i] = bits & (0x80 >> (i / 2)) ? 0xFF : 0;
    return table;
  }();
  return masks;
}

// 32 pixels from the 16 bytes that pack them.
[[gnu::always_inline]] inline void Unpack32(const uint8_t* in, uint8_t* out) {
  Bytes16 pairs;
  std::memcpy(&pairs, in, sizeof pairs);
  const Bytes16 left = pairs >> 4, right = pairs & 0x0F;
  const Bytes16 low =
      __builtin_shufflevector(left, right, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const Bytes16 high =
      __builtin_shufflevector(left, right, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  std::memcpy(out, &low, sizeof low);
  std::memcpy(out + 16, &high, sizeof high);
}

// Pixels [first, end) of a packed image row, one byte each. The animation pastes its background at every
// step, so the bulk goes sixteen bytes (32 pixels) at a time.
[[gnu::always_inline]] inline void UnpackPixels(const uint8_t* packed, int32_t first, int32_t end_column,
                                                uint8_t* out) {
  // Unsigned, as both are: the halving of a column is then a shift.
  uint32_t column = static_cast<uint32_t>(first);
  const uint32_t end = static_cast<uint32_t>(end_column);
  if (column % 2 != 0 && column < end) *out++ = packed[column++ / 2] & 0x0F;
  const uint8_t* in = packed + column / 2;
  for (; column + 32 <= end; column += 32, in += 16, out += 32) Unpack32(in, out);
  for (; column + 2 <= end; column += 2, ++in) {
    *out++ = *in >> 4;
    *out++ = *in & 0x0F;
  }
  if (column < end) *out = *in >> 4;
}

bool Blank(const uint8_t* glyph) {
  uint64_t rows;
  std::memcpy(&rows, glyph, sizeof rows);
  return rows == 0;
}

// The animation's readouts, at every step: text of size 2 wholly on the screen. A glyph row is two screen
// rows of 16 pixels, each set at once with the glyph's pixels blended in. Nothing of a blank shows, and the
// full block of the readouts' fields covers its cell.
void DoubleSizeTextOnScreen(Machine& m, int32_t x, int32_t top, std::string_view text) {
  const std::array<Bytes16, 256>& masks = DoubleWidthMasks();
  const Bytes16 ink = Bytes16{} + g_graphics.colour;
  int32_t drawn_left = Machine::kWidth, drawn_right = -1;
  uint8_t* cell = &m.Pixel(x, top);
  for (size_t i = 0; i < text.size(); ++i, cell += 16) {
    const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(text[i]));
    uint64_t rows;
    std::memcpy(&rows, glyph, sizeof rows);
    if (rows == 0) continue;
    drawn_left = std::min(drawn_left, x + 16 * static_cast<int32_t>(i));
    drawn_right = x + 16 * static_cast<int32_t>(i) + 15;
    if (rows == ~uint64_t{0}) {
      for (uint8_t* line = cell; line < cell + 16 * Machine::kWidth; line += 4 * Machine::kWidth) {
        std::memcpy(line, &ink, sizeof ink);
        std::memcpy(line + Machine::kWidth, &ink, sizeof ink);
        std::memcpy(line + 2 * Machine::kWidth, &ink, sizeof ink);
        std::memcpy(line + 3 * Machine::kWidth, &ink, sizeof ink);
      }
      continue;
    }
    auto blend = [&](int32_t row) {
      const Bytes16 mask = masks[glyph[row]];
      uint8_t* line = cell + 2 * row * Machine::kWidth;
      uint8_t* next = line + Machine::kWidth;
      Bytes16 upper, lower;
      std::memcpy(&upper, line, sizeof upper);
      std::memcpy(&lower, next, sizeof lower);
      upper ^= (upper ^ ink) & mask;
      lower ^= (lower ^ ink) & mask;
      std::memcpy(line, &upper, sizeof upper);
      std::memcpy(next, &lower, sizeof lower);
    };
    blend(0), blend(1), blend(2), blend(3), blend(4), blend(5), blend(6), blend(7);
  }
  if (drawn_left <= drawn_right) MarkDrawn(drawn_left, drawn_right, top, top + 15);
}

void ForgetTexts(Machine& m) {
  m.DrawnTextCount = 0;
}

void DropText(Machine& m, int index) {
  std::copy(m.DrawnTexts.begin() + index + 1, m.DrawnTexts.begin() + m.DrawnTextCount,
            m.DrawnTexts.begin() + index);
  --m.DrawnTextCount;
}

// An opaque drawing filled the rectangle (screen pixels, both corners in it): the texts wholly inside are
// gone.
void CoverTexts(Machine& m, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  for (int i = m.DrawnTextCount - 1; i >= 0; --i) {
    const DrawnText& t = m.DrawnTexts[i];
    const int32_t cell = 8 * t.Size;
    if (t.Left >= left && t.Top >= top && t.Left + cell * t.Length - 1 <= right && t.Top + cell - 1 <= bottom)
      DropText(m, i);
  }
}

// The characters of a text whose cells lie wholly on the screen, from x on with its cells' top row at top;
// those cut at an edge are left to the framebuffer.
void RecordText(Machine& m, int32_t x, int32_t top, int32_t size, std::string_view text) {
  const int32_t cell = 8 * size;
  if (top < 0 || top + cell > Machine::kHeight || text.empty()) return;
  const int64_t first = x >= 0 ? 0 : (-int64_t{x} + cell - 1) / cell;
  const int64_t fit = (Machine::kWidth - (x + first * cell)) / cell;
  const int64_t length = std::min<int64_t>(static_cast<int64_t>(text.size()) - first, fit);
  if (length <= 0) return;
  DrawnText t;
  t.Left = static_cast<int16_t>(x + first * cell);
  t.Top = static_cast<int16_t>(top);
  t.Size = static_cast<uint8_t>(size);
  t.Colour = g_graphics.colour;
  t.Length = static_cast<uint8_t>(length);
  std::copy_n(text.begin() + first, length, t.Characters.begin());
  t.Serial = ++m.TextsDrawn;
  // There is at most one at any place, since each text drawn replaces it; the animation's are the newest.
  for (int i = m.DrawnTextCount - 1; i >= 0; --i) {
    const DrawnText& old = m.DrawnTexts[i];
    if (old.Left == t.Left && old.Top == t.Top && old.Size == t.Size && old.Length == t.Length) {
      DropText(m, i);
      break;
    }
  }
  if (m.DrawnTextCount == Machine::kMaxDrawnTexts) DropText(m, 0);
  m.DrawnTexts[m.DrawnTextCount++] = t;
}

}  // namespace

void ResetGraphics() {
  g_graphics = Graphics{};
  ForgetLastPaste();
  TheMachine().Mode = DisplayMode::Text;
  ForgetTexts(TheMachine());
}

void InitGraph(int16_t& driver, int16_t& mode, std::string_view /*path: the drivers are built in*/) {
  if (driver != 0 && driver != kVga) {
    g_graphics.result = kInvalidDriver;
    return;
  }
  if (driver == kVga && mode != kVgaHigh) {
    g_graphics.result = kInvalidMode;
    return;
  }
  if (!TheHost().CanShowGraphics()) {
    g_graphics.result = kNotDetected;
    return;
  }
  driver = kVga;
  mode = kVgaHigh;
  g_graphics = Graphics{};
  Machine& m = TheMachine();
  m.Frame.fill(0);
  ForgetLastPaste();
  ForgetTexts(m);
  m.Mode = DisplayMode::Graphics;
}

int16_t GraphResult() {
  const int16_t result = g_graphics.result;
  g_graphics.result = kOk;
  return result;
}

int16_t GetMaxX() {
  return Machine::kWidth - 1;
}
int16_t GetMaxY() {
  return Machine::kHeight - 1;
}

void SetLineStyle(uint16_t style, uint16_t /*pattern*/, uint16_t thickness) {
  if (!Accept((style == 0 || style == 2) && (thickness == 1 || thickness == 3))) return;
  g_graphics.line_mask = style == 2 ? kCentreLine : kSolid;
  g_graphics.thickness = thickness;
}

void SetFillStyle(uint16_t pattern, uint16_t colour) {
  if (!Accept(pattern == 1 && colour <= 15)) return;
  g_graphics.fill_colour = static_cast<uint8_t>(colour);
}

void SetColor(uint16_t colour) {
  if (!Accept(colour <= 15)) return;
  g_graphics.colour = static_cast<uint8_t>(colour);
}

void Bar3D(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t depth, bool top) {
  const Rect r = Normalised(x1, y1, x2, y2);
  FillRect(TheMachine(), r.left, r.top, r.right, r.bottom, g_graphics.fill_colour);
  CoverTexts(TheMachine(), r.left, r.top, r.right, r.bottom);
  DrawLine(r.left, r.top, r.right, r.top);
  DrawLine(r.right, r.top, r.right, r.bottom);
  DrawLine(r.right, r.bottom, r.left, r.bottom);
  DrawLine(r.left, r.bottom, r.left, r.top);
  if (depth == 0) return;
  // The faces at the right and on top, seen from the lower left: the corners moved by (+depth, -depth).
  const int32_t d = depth;
  DrawLine(r.right, r.bottom, r.right + d, r.bottom - d);
  DrawLine(r.right + d, r.bottom - d, r.right + d, r.top - d);
  DrawLine(r.right, r.top, r.right + d, r.top - d);
  if (top) {
    DrawLine(r.left, r.top, r.left + d, r.top - d);
    DrawLine(r.left + d, r.top - d, r.right + d, r.top - d);
  }
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  DrawLine(x1, y1, x2, y2);
}

void PutPixel(int16_t x, int16_t y, uint16_t colour) {
  if (!Accept(colour <= 15)) return;
  Plot(TheMachine(), x, y, static_cast<uint8_t>(colour));
}

void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size) {
  if (font != 0) {
    g_graphics.result = kFontNotFound;  // the stroked fonts would need their files
    return;
  }
  if (!Accept(direction == 0 && size >= 1 && size <= 10)) return;
  g_graphics.text_size = size;
}

void SetTextJustify(uint16_t horizontal, uint16_t vertical) {
  if (!Accept(horizontal == 0 && (vertical == 0 || vertical == 2))) return;
  g_graphics.text_bottom = vertical == 0;
}

int16_t TextHeight(std::string_view /*text*/) {
  return static_cast<int16_t>(8 * g_graphics.text_size);
}

int16_t TextWidth(std::string_view text) {
  const int64_t width = int64_t{8} * g_graphics.text_size * static_cast<int64_t>(text.size());
  return static_cast<int16_t>(std::min<int64_t>(width, INT16_MAX));
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  Machine& m = TheMachine();
  const int32_t s = g_graphics.text_size;
  const int32_t cell = 8 * s;
  const int32_t top = g_graphics.text_bottom ? y - cell + 1 : y;
  if (top >= Machine::kHeight || top + cell <= 0) return;
  RecordText(m, x, top, s, text);
  if (s == 2 && top >= 0 && top + cell <= Machine::kHeight && x >= 0 &&
      x + int64_t{cell} * static_cast<int64_t>(text.size()) <= Machine::kWidth) {
    DoubleSizeTextOnScreen(m, x, top, text);
    return;
  }
  // The cell's rows on the screen, the same for every character.
  const int32_t first_row = std::max<int32_t>(0, -top),
                end_row = std::min<int32_t>(cell, Machine::kHeight - top);
  // The screen columns of the glyphs that are not blank, marked drawn once for the whole text.
  int32_t drawn_left = Machine::kWidth, drawn_right = -1;
  int32_t left = x;
  for (char c : text) {
    if (left >= Machine::kWidth) break;
    const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(c));
    if (left + cell > 0 && !Blank(glyph)) {
      const int32_t first_column = std::max<int32_t>(0, -left);
      const int32_t end_column = std::min<int32_t>(cell, Machine::kWidth - left);
      drawn_left = std::min(drawn_left, left + first_column);
      drawn_right = left + end_column - 1;
      for (int32_t row = first_row; row < end_row; ++row) {
        const uint8_t bits = glyph[row / s];
        uint8_t* line = &m.Pixel(0, top + row);
        for (int32_t bit = 0; bit < 8; ++bit) {
          if (!(bits & (0x80 >> bit))) continue;
          const int32_t from = std::max(bit * s, first_column), to = std::min(bit * s + s, end_column);
          for (int32_t column = from; column < to; ++column) line[left + column] = g_graphics.colour;
        }
      }
    }
    left += cell;
  }
  if (drawn_left <= drawn_right) MarkDrawn(drawn_left, drawn_right, top + first_row, top + end_row - 1);
}

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int32_t bytes = ImageBytes(Normalised(x1, y1, x2, y2));
  if (!Accept(bytes != 0)) return kImageHeader;
  return static_cast<uint16_t>(bytes);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer) {
  const Machine& m = TheMachine();
  const Rect r = Normalised(x1, y1, x2, y2);
  auto* out = static_cast<uint8_t*>(buffer);
  if (!Accept(ImageBytes(r) != 0)) {
    WriteHeader(out, 0, 0);
    return;
  }
  WriteHeader(out, r.Width(), r.Height());
  out += kImageHeader;
  for (int32_t y = r.top; y <= r.bottom; ++y)
    for (int32_t x = r.left; x <= r.right; x += 2) {
      const uint8_t high = OnScreen(x, y) ? m.Pixel(x, y) : 0;
      const uint8_t low = x + 1 <= r.right && OnScreen(x + 1, y) ? m.Pixel(x + 1, y) : 0;
      *out++ = static_cast<uint8_t>(high << 4 | low);
    }
}

void PutImage(int16_t x, int16_t y, const void* buffer, uint16_t mode) {
  if (!Accept(mode == 0)) return;
  Machine& m = TheMachine();
  const auto* image = static_cast<const uint8_t*>(buffer);
  const int32_t width = image[0] | image[1] << 8;
  const int32_t height = image[2] | image[3] << 8;
  const int32_t row_bytes = PackedRowBytes(width);
  // The image's columns and rows that land on the screen, the columns the same for every row.
  const int32_t first = std::max<int32_t>(0, -x), end = std::min<int32_t>(width, Machine::kWidth - x);
  if (first >= end) return;
  const int32_t first_row = std::max<int32_t>(0, -y),
                end_row = std::min<int32_t>(height, Machine::kHeight - y);
  const int64_t bytes = kImageHeader + int64_t{row_bytes} * height;
  LastPaste& last = g_last_paste;
  const bool again = last.valid && last.x == x && last.y == y && last.bytes == bytes &&
                     std::memcmp(last.image.data(), image, static_cast<size_t>(bytes)) == 0;
  if (again) {
    // The pixels under the image are the image's but where something was drawn since: paste those alone.
    const int32_t left = x + first, right = x + end - 1;
    const uint32_t image_columns = ColumnsOf32(left, right);
    // The columns wholly inside the image, when it starts on an even one: each is 16 whole bytes of its row.
    const int32_t inner_first = (left + 31) / 32, inner_last = (right + 1) / 32 - 1;
    const uint32_t inner =
        x % 2 == 0 && inner_first <= inner_last ? ColumnsOf32(32 * inner_first, 32 * inner_last) : 0;
    const int32_t from_row = std::max(first_row, g_drawn.top - y),
                  to_row = std::min(end_row, g_drawn.bottom - y + 1);
    for (int32_t row = from_row; row < to_row; ++row) {
      uint32_t columns = g_drawn.rows[y + row] & image_columns;
      if (columns == 0) continue;
      const uint8_t* in = image + kImageHeader + static_cast<ptrdiff_t>(row) * row_bytes;
      uint8_t* screen = &m.Pixel(0, y + row);
      for (; columns != 0; columns &= columns - 1) {
        const int32_t column = 32 * __builtin_ctz(columns);
        if (inner & columns & -columns) {
          Unpack32(in + (column - x) / 2, screen + column);
        } else {
          const int32_t from = std::max(column - x, first), to = std::min(column + 32 - x, end);
          UnpackPixels(in, from, to, screen + x + from);
        }
      }
    }
#ifndef NDEBUG
    // Whatever wrote the framebuffer behind the kernel's back shows here, in a debug build.
    for (int32_t row = first_row; row < end_row; ++row) {
      std::array<uint8_t, Machine::kWidth> pasted;
      UnpackPixels(image + kImageHeader + static_cast<ptrdiff_t>(row) * row_bytes, first, end, pasted.data());
      if (std::memcmp(pasted.data(), &m.Pixel(x + first, y + row), static_cast<size_t>(end - first)) != 0) {
        std::fputs(
            "vortimagnetic: the framebuffer under a pasted image was written past the graphics kernel\n",
            stderr);
        std::abort();
      }
    }
#endif
  } else {
    const uint8_t* in = image + kImageHeader + static_cast<ptrdiff_t>(first_row) * row_bytes;
    for (int32_t row = first_row; row < end_row; ++row, in += row_bytes)
      UnpackPixels(in, first, end, &m.Pixel(x + first, y + row));
    last.valid = bytes <= static_cast<int64_t>(last.image.size());
    if (last.valid) {
      last.x = x;
      last.y = y;
      last.bytes = static_cast<int32_t>(bytes);
      std::memcpy(last.image.data(), image, static_cast<size_t>(bytes));
    }
  }
  ClearDrawn();
  CoverTexts(m, x + first, y, x + end - 1, y + height - 1);
}

void CloseGraph() {
  TheMachine().Mode = DisplayMode::Text;
}

}  // namespace vorti
