#include "hosts/terminal/graphics_renderer.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>

#include "core/quoted.h"
#include "hosts/terminal/text_renderer.h"
#include "platform/cp437.h"

namespace vorti {
namespace {

// Where the terminal does not tell its cells' size in pixels.
constexpr int kDefaultCellWidth = 10;
constexpr int kDefaultCellHeight = 20;
// chafa matches its symbols against 8 x 8 pixels of each cell.
constexpr int kSymbolPixels = 8;
// A braille cell's dots: 2 across, 4 down. In chafa's 8 x 8 matching each dot is two pixels wide on one row:
// columns 1-2 and 5-6, rows 0, 2, 4 and 6.
constexpr int kDotColumns = 2;
constexpr int kDotRows = 4;
constexpr int kBlankBraille = 0x2800;

const char* FindVariable(char** envp, const char* name) {
  const size_t length = std::strlen(name);
  for (char** e = envp; e && *e; ++e) {
    if (std::strncmp(*e, name, length) == 0 && (*e)[length] == '=') return *e + length + 1;
  }
  return nullptr;
}

bool Announces(ChafaTermInfo* info, ChafaTermSeq seq) {
  return chafa_term_info_have_seq(info, seq);
}

// What chafa's database makes of the environment, with what it lacks filled in from its fallback (which has
// every sequence): chafa draws nothing in a mode whose sequences its detection did not find.
ChafaTermInfo* DetectTerminal(char** envp, bool complete) {
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_detect(db, envp);
  if (complete) {
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
    chafa_term_info_supplement(info, fallback);
    chafa_term_info_unref(fallback);
  }
  return info;
}

void AppendCursorTo(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

bool IsSymbols(GraphicsMode mode) {
  return mode == GraphicsMode::Symbols24 || mode == GraphicsMode::Symbols16;
}

void CellSize(TerminalSize size, int& width, int& height) {
  width = size.PixelWidth > 0 ? size.PixelWidth / size.Columns : 0;
  height = size.PixelHeight > 0 ? size.PixelHeight / size.Rows : 0;
  if (width <= 0 || height <= 0) {
    width = kDefaultCellWidth;
    height = kDefaultCellHeight;
  }
}

// Squared, in RGB.
long Distance(int rgb, int colour) {
  const long dr = ((rgb >> 16) & 0xFF) - static_cast<long>((kPalette[colour] >> 16) & 0xFF);
  const long dg = ((rgb >> 8) & 0xFF) - static_cast<long>((kPalette[colour] >> 8) & 0xFF);
  const long db = (rgb & 0xFF) - static_cast<long>(kPalette[colour] & 0xFF);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

bool ChooseGraphicsMode(std::string_view option, char** envp, GraphicsChoice& choice, std::string& error) {
  choice = {};
  if (option == "auto") {
    ChafaTermInfo* detected = DetectTerminal(envp, false);
    const bool kitty = Announces(detected, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    const bool sixels = Announces(detected, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    chafa_term_info_unref(detected);
    const bool truecolour =
        ColourDepthFromEnvironment(FindVariable(envp, "COLORTERM")) == ColourDepth::TrueColour;
    choice.Mode = kitty    ? GraphicsMode::Kitty
                  : sixels ? GraphicsMode::Sixels
                           : (truecolour ? GraphicsMode::Symbols24 : GraphicsMode::Symbols16);
    choice.AskForSixels = !kitty && !sixels;
  } else if (option == "symbols") {
    choice.Mode = GraphicsMode::Symbols24;
  } else if (option == "symbols16") {
    choice.Mode = GraphicsMode::Symbols16;
  } else if (option == "sixels") {
    choice.Mode = GraphicsMode::Sixels;
  } else if (option == "kitty") {
    choice.Mode = GraphicsMode::Kitty;
  } else {
    error = "unknown terminal graphics " + Quoted(option) + " (auto, symbols, symbols16, sixels or kitty)";
    return false;
  }
  return true;
}

GraphicsRenderer::GraphicsRenderer(GraphicsMode mode, char** envp)
    : mode_(mode), term_info_(DetectTerminal(envp, true)) {
  // chafa's worker threads would take several cores for a picture that one draws in a few milliseconds.
  chafa_set_n_threads(1);
}

GraphicsRenderer::~GraphicsRenderer() {
  ReleaseCanvases();
  chafa_term_info_unref(term_info_);
}

void GraphicsRenderer::ReleaseCanvases() {
  for (ChafaCanvas* canvas : canvases_) {
    if (canvas) chafa_canvas_unref(canvas);
  }
  canvases_.clear();
  if (config_) chafa_canvas_config_unref(config_);
  config_ = nullptr;
}

GraphicsRenderer::Placement GraphicsRenderer::Place(GraphicsMode mode, TerminalSize size) {
  // A picture that reaches the last row would scroll the screen in some terminals when its cursor moves
  // below.
  const int rows = IsSymbols(mode) ? size.Rows : std::max(size.Rows - 1, 1);
  int cell_width = 0;
  int cell_height = 0;
  CellSize(size, cell_width, cell_height);
  const float cell_ratio = size.PixelWidth > 0 && size.PixelHeight > 0
                               ? static_cast<float>(cell_width) / static_cast<float>(cell_height)
                               : 0.5f;
  Placement place;
  place.Columns = std::max(size.Columns, 1);
  place.Rows = rows;
  chafa_calc_canvas_geometry(Machine::kWidth, Machine::kHeight, &place.Columns, &place.Rows, cell_ratio,
                             FALSE, FALSE);
  place.Columns = std::clamp(place.Columns, 1, std::max(size.Columns, 1));
  place.Rows = std::clamp(place.Rows, 1, rows);
  // The texts show as characters only where a cell covers at most one character of the 8-pixel font across:
  // where the terminal has that many columns, symbols take them, wider than 4:3 in fewer than 30 rows (at
  // 80 x 25, 8 x 19 pixels a cell).
  if (IsSymbols(mode) && size.Columns >= TextOverlay::kColumns)
    place.Columns = std::max(place.Columns, TextOverlay::kColumns);
  place.Column = (size.Columns - place.Columns) / 2;
  place.Row = (rows - place.Rows) / 2;
  return place;
}

void GraphicsRenderer::Configure(TerminalSize size) {
  ReleaseCanvases();
  size_ = size;
  place_ = Place(mode_, size);
  config_ = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config_, place_.Columns, place_.Rows);
  int cell_width = 0;
  int cell_height = 0;
  CellSize(size, cell_width, cell_height);
  chafa_canvas_config_set_cell_geometry(config_, cell_width, cell_height);
  // Without it chafa's 16-colour mode merges some of the 16 colours of the palette into others.
  chafa_canvas_config_set_preprocessing_enabled(config_, FALSE);
  // Not skipping cells or repeating them: one canvas draws the changed cells of many rows in turn, and what
  // it printed last was somewhere else.
  chafa_canvas_config_set_optimizations(config_, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
  switch (mode_) {
    case GraphicsMode::Symbols24:
      chafa_canvas_config_set_canvas_mode(config_, CHAFA_CANVAS_MODE_TRUECOLOR);
      break;
    case GraphicsMode::Symbols16:
      chafa_canvas_config_set_canvas_mode(config_, CHAFA_CANVAS_MODE_INDEXED_16);
      break;
    case GraphicsMode::Sixels:
      // The 24-bit mode gives sixels a palette made from the picture, which holds the 16 colours exactly.
      chafa_canvas_config_set_canvas_mode(config_, CHAFA_CANVAS_MODE_TRUECOLOR);
      chafa_canvas_config_set_pixel_mode(config_, CHAFA_PIXEL_MODE_SIXELS);
      break;
    case GraphicsMode::Kitty:
      chafa_canvas_config_set_canvas_mode(config_, CHAFA_CANVAS_MODE_TRUECOLOR);
      chafa_canvas_config_set_pixel_mode(config_, CHAFA_PIXEL_MODE_KITTY);
      break;
  }
  if (IsSymbols(mode_)) {
    // chafa's matching would miss a line between its glyphs' strokes; the dots are worked out beforehand
    // (SampleDots), and only braille is then an exact match.
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE));
    // A cell without a dot is a blank, which reads and copies as one.
    chafa_symbol_map_remove_by_range(symbols, kBlankBraille, kBlankBraille);
    chafa_canvas_config_set_symbol_map(config_, symbols);
    chafa_symbol_map_unref(symbols);
    scaled_width_ = place_.Columns * kSymbolPixels;
    scaled_height_ = place_.Rows * kSymbolPixels;
    column_starts_.resize(static_cast<size_t>(place_.Columns * kDotColumns) + 1);
    for (size_t x = 0; x < column_starts_.size(); ++x)
      column_starts_[x] = static_cast<int>(x) * Machine::kWidth / (place_.Columns * kDotColumns);
    row_starts_.resize(static_cast<size_t>(place_.Rows * kDotRows) + 1);
    for (size_t y = 0; y < row_starts_.size(); ++y)
      row_starts_[y] = static_cast<int>(y) * Machine::kHeight / (place_.Rows * kDotRows);
  } else {
    // A picture larger than the framebuffer is left to chafa's own scaling, which does it well.
    scaled_width_ = std::min(place_.Columns * cell_width, static_cast<int>(Machine::kWidth));
    scaled_height_ = std::min(place_.Rows * cell_height, static_cast<int>(Machine::kHeight));
    column_starts_.resize(static_cast<size_t>(scaled_width_) + 1);
    for (int x = 0; x <= scaled_width_; ++x)
      column_starts_[static_cast<size_t>(x)] = x * Machine::kWidth / scaled_width_;
  }
  scaled_colours_.assign(static_cast<size_t>(scaled_width_) * static_cast<size_t>(scaled_height_), 0);
  scaled_.assign(scaled_colours_.size() * 4, 0);
  scaled_frame_.clear();
  shown_.clear();
  shown_cells_.clear();
}

ChafaCanvas* GraphicsRenderer::Canvas(int columns, int rows) {
  // Symbols are drawn in runs of one row, a canvas for each length; a picture has one canvas.
  const size_t index = IsSymbols(mode_) ? static_cast<size_t>(columns) : 0;
  if (canvases_.size() <= index) canvases_.resize(index + 1, nullptr);
  if (!canvases_[index]) {
    ChafaCanvasConfig* config = chafa_canvas_config_copy(config_);
    chafa_canvas_config_set_geometry(config, columns, rows);
    canvases_[index] = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
  }
  return canvases_[index];
}

void GraphicsRenderer::FindChanges(const uint8_t* frame, std::vector<Span>& changed) {
  constexpr size_t kPixels = size_t{Machine::kWidth} * Machine::kHeight;
  changed.assign(Machine::kHeight, Span{});
  const bool all = scaled_frame_.size() != kPixels;
  for (int y = 0; y < Machine::kHeight; ++y) {
    const size_t start = static_cast<size_t>(y) * Machine::kWidth;
    if (all) {
      changed[static_cast<size_t>(y)] = {0, Machine::kWidth - 1};
      continue;
    }
    const uint8_t* now = &frame[start];
    const uint8_t* before = &scaled_frame_[start];
    if (std::memcmp(now, before, Machine::kWidth) == 0) continue;
    int first = 0;
    while (now[first] == before[first]) ++first;
    int last = Machine::kWidth - 1;
    while (now[last] == before[last]) --last;
    changed[static_cast<size_t>(y)] = {first, last};
  }
  scaled_frame_.assign(frame, frame + kPixels);
}

void GraphicsRenderer::Scale(const uint8_t* frame) {
  constexpr size_t kPixels = size_t{Machine::kWidth} * Machine::kHeight;
  // Averaging would fade the one-pixel lines of the graphs into the black around them, and chafa would then
  // draw nothing there. Each pixel of the picture takes instead the commonest colour of its block of the
  // framebuffer that is not the screen's background, and the background only where there is none.
  int frame_count[16] = {};
  for (size_t i = 0; i < kPixels; ++i) ++frame_count[frame[i] & 15];
  const auto background = static_cast<uint8_t>(std::max_element(frame_count, frame_count + 16) - frame_count);
  const int width = scaled_width_;
  const int height = scaled_height_;

  // Only the pixels whose blocks hold a changed pixel are worked out again.
  if (background != scaled_background_) scaled_frame_.clear();
  FindChanges(frame, changed_);
  scaled_background_ = background;

  for (int y = 0; y < height; ++y) {
    const int y0 = y * Machine::kHeight / height;
    const int y1 = std::max(y0 + 1, (y + 1) * Machine::kHeight / height);
    Span span;
    for (int sy = y0; sy < y1; ++sy) {
      span.First = std::min(span.First, changed_[static_cast<size_t>(sy)].First);
      span.Last = std::max(span.Last, changed_[static_cast<size_t>(sy)].Last);
    }
    if (span.Last < 0) continue;
    // The picture's pixels whose blocks reach into the span, and one more each side for the rounding.
    const int from = std::max(span.First * width / Machine::kWidth - 1, 0);
    const int to = std::min((span.Last + 1) * width / Machine::kWidth + 1, width);
    for (int x = from; x < to; ++x) {
      const int x0 = column_starts_[static_cast<size_t>(x)];
      const int x1 = std::max(x0 + 1, column_starts_[static_cast<size_t>(x) + 1]);
      uint8_t colour = background;
      int count[16];
      bool counting = false;
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = &frame[static_cast<size_t>(sy) * Machine::kWidth];
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t c = row[sx] & 15;
          if (c == background) continue;
          if (!counting) {
            std::fill(count, count + 16, 0);
            counting = true;
            colour = c;
          }
          if (++count[c] > count[colour]) colour = c;
        }
      }
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      scaled_colours_[at] = colour;
      const uint32_t rgb = kPalette[colour];
      uint8_t* out = &scaled_[at * 4];
      out[0] = static_cast<uint8_t>(rgb >> 16);
      out[1] = static_cast<uint8_t>(rgb >> 8);
      out[2] = static_cast<uint8_t>(rgb);
      out[3] = 0xFF;
    }
  }
}

void GraphicsRenderer::SampleDots(const uint8_t* frame) {
  FindChanges(frame, changed_);
  // Only the cells that hold a changed pixel are worked out again: an animation step changes a small part of
  // the screen.
  for (int r = 0; r < place_.Rows; ++r) {
    const int y0 = row_starts_[static_cast<size_t>(r * kDotRows)];
    const int y1 = std::max(y0 + 1, row_starts_[static_cast<size_t>((r + 1) * kDotRows)]);
    Span span;
    for (int y = y0; y < y1; ++y) {
      span.First = std::min(span.First, changed_[static_cast<size_t>(y)].First);
      span.Last = std::max(span.Last, changed_[static_cast<size_t>(y)].Last);
    }
    if (span.Last < 0) continue;
    // The cells that hold the span's ends, and one more each side: cells narrower than a pixel share one.
    const int from = std::max(span.First * place_.Columns / Machine::kWidth - 1, 0);
    const int to = std::min(span.Last * place_.Columns / Machine::kWidth + 1, place_.Columns - 1);
    for (int c = from; c <= to; ++c) SampleCell(frame, c, r);
  }
}

void GraphicsRenderer::SampleCell(const uint8_t* frame, int column, int row) {
  // The ground is the cell's commonest colour. A dot is lit where its block of the framebuffer holds any
  // other colour, so that a line of one pixel, or a single point of a graph, lights the dots it passes
  // through; all of them show the colour that most lit dots have, as a cell has one foreground.
  int count[kDotRows][kDotColumns][16] = {};
  int total[16] = {};
  for (int dy = 0; dy < kDotRows; ++dy) {
    const int y0 = row_starts_[static_cast<size_t>(row * kDotRows + dy)];
    const int y1 = std::max(y0 + 1, row_starts_[static_cast<size_t>(row * kDotRows + dy + 1)]);
    for (int dx = 0; dx < kDotColumns; ++dx) {
      const int x0 = column_starts_[static_cast<size_t>(column * kDotColumns + dx)];
      const int x1 = std::max(x0 + 1, column_starts_[static_cast<size_t>(column * kDotColumns + dx + 1)]);
      for (int y = y0; y < y1; ++y) {
        const uint8_t* line = &frame[static_cast<size_t>(y) * Machine::kWidth];
        for (int x = x0; x < x1; ++x) ++count[dy][dx][line[x] & 15];
      }
      for (int c = 0; c < 16; ++c) total[c] += count[dy][dx][c];
    }
  }
  const auto ground = static_cast<uint8_t>(std::max_element(total, total + 16) - total);
  bool lit[kDotRows][kDotColumns] = {};
  int lit_count[16] = {};  // of the dots, by their own commonest colour other than the ground
  for (int dy = 0; dy < kDotRows; ++dy) {
    for (int dx = 0; dx < kDotColumns; ++dx) {
      const int* n = count[dy][dx];
      int ink = -1;
      for (int c = 0; c < 16; ++c) {
        if (c != ground && n[c] > 0 && (ink < 0 || n[c] > n[ink])) ink = c;
      }
      if (ink < 0) continue;
      lit[dy][dx] = true;
      ++lit_count[ink];
    }
  }
  const auto ink = static_cast<uint8_t>(std::max_element(lit_count, lit_count + 16) - lit_count);

  const size_t width = static_cast<size_t>(scaled_width_);
  for (int y = 0; y < kSymbolPixels; ++y) {
    const size_t start =
        static_cast<size_t>(row * kSymbolPixels + y) * width + static_cast<size_t>(column * kSymbolPixels);
    for (int x = 0; x < kSymbolPixels; ++x) {
      const int dx = x / 4;
      const bool dot = y % 2 == 0 && (x % 4 == 1 || x % 4 == 2) && lit[y / 2][dx];
      const uint8_t colour = dot ? ink : ground;
      const size_t at = start + static_cast<size_t>(x);
      scaled_colours_[at] = colour;
      const uint32_t rgb = kPalette[colour];
      uint8_t* out = &scaled_[at * 4];
      out[0] = static_cast<uint8_t>(rgb >> 16);
      out[1] = static_cast<uint8_t>(rgb >> 8);
      out[2] = static_cast<uint8_t>(rgb);
      out[3] = 0xFF;
    }
  }
}

void GraphicsRenderer::Render(const Machine& machine, TerminalSize size, std::string& out) {
  if (!config_ || size != size_) Configure(size);
  if (IsSymbols(mode_)) {
    overlay_.Find(machine, place_.Columns, place_.Rows);
    SampleDots(overlay_.Frame().data());
    RenderSymbols(out);
    shown_cells_ = overlay_.Cells();
  } else {
    Scale(machine.Frame.data());
    RenderPicture(out);
  }
  shown_ = scaled_;
}

void GraphicsRenderer::RenderSymbols(std::string& out) {
  // chafa picks each cell's symbol and colours from that cell's pixels alone, and ends what it prints with
  // the colours reset: a run of the cells that changed is drawn and sent on its own, and shows what the whole
  // picture would there. That is most of the time a small part of it, which keeps the animation cheap.
  const std::vector<OverlayCell>& cells = overlay_.Cells();
  const bool whole = shown_.size() != scaled_.size() || shown_cells_.size() != cells.size();
  const size_t cell_bytes = kSymbolPixels * 4;
  const size_t line_bytes = static_cast<size_t>(scaled_width_) * 4;
  for (int r = 0; r < place_.Rows; ++r) {
    const size_t band = static_cast<size_t>(r) * kSymbolPixels * line_bytes;
    int first = 0;
    int last = place_.Columns - 1;
    if (!whole) {
      first = -1;
      for (int c = 0; c < place_.Columns; ++c) {
        const size_t cell =
            static_cast<size_t>(r) * static_cast<size_t>(place_.Columns) + static_cast<size_t>(c);
        // A text's character shows there instead; where one went, the picture comes back.
        if (cells[cell].Shown) continue;
        bool same = !shown_cells_[cell].Shown;
        for (int y = 0; y < kSymbolPixels && same; ++y) {
          const size_t at = band + static_cast<size_t>(y) * line_bytes + static_cast<size_t>(c) * cell_bytes;
          same = std::memcmp(&scaled_[at], &shown_[at], cell_bytes) == 0;
        }
        if (same) continue;
        if (first < 0) first = c;
        last = c;
      }
      if (first < 0) {
        RenderTexts(r, -1, -1, false, out);
        continue;
      }
    }
    const int columns = last - first + 1;
    ChafaCanvas* canvas = Canvas(columns, 1);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                                 &scaled_[band + static_cast<size_t>(first) * cell_bytes],
                                 columns * kSymbolPixels, kSymbolPixels, static_cast<int>(line_bytes));
    SnapColours(canvas, r, first, columns);
    GString* printed = chafa_canvas_print(canvas, term_info_);
    AppendCursorTo(out, place_.Row + r, place_.Column + first);
    out.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
    RenderTexts(r, first, last, whole, out);
  }
}

void GraphicsRenderer::RenderTexts(int row, int first, int last, bool whole, std::string& out) {
  const ColourDepth depth = mode_ == GraphicsMode::Symbols24 ? ColourDepth::TrueColour : ColourDepth::Ansi16;
  const size_t start = static_cast<size_t>(row) * static_cast<size_t>(place_.Columns);
  int cursor = -1;  // the column after the last character written
  int colours = -1;
  for (int c = 0; c < place_.Columns; ++c) {
    const OverlayCell& cell = overlay_.Cells()[start + static_cast<size_t>(c)];
    if (!cell.Shown) continue;
    if (!whole && !(c >= first && c <= last) && shown_cells_[start + static_cast<size_t>(c)] == cell)
      continue;
    if (c != cursor) AppendCursorTo(out, place_.Row + row, place_.Column + c);
    if (const int pair = cell.Foreground << 4 | cell.Background; pair != colours) {
      AppendColours(out, cell.Foreground, cell.Background, depth);
      colours = pair;
    }
    AppendUtf8(out, Cp437ToUnicode(cell.Character));
    cursor = c + 1;
  }
  if (cursor >= 0) out += "\x1b[0m";
}

void GraphicsRenderer::SnapColours(ChafaCanvas* canvas, int row, int first, int columns) {
  // Where a symbol's shape does not match a thin line, chafa mixes the line's colour with the black around it
  // (a light green line comes out dark green, or nearly black). A cell can only show colours of its own
  // pixels, and a symbol's two colours stand for two different groups of them: the two become the pair of
  // the cell's colours nearest to what chafa chose.
  for (int c = 0; c < columns; ++c) {
    uint16_t present = 0;
    for (int y = 0; y < kSymbolPixels; ++y) {
      const uint8_t* p = &scaled_colours_[static_cast<size_t>(row * kSymbolPixels + y) * scaled_width_ +
                                          static_cast<size_t>((first + c) * kSymbolPixels)];
      for (int x = 0; x < kSymbolPixels; ++x) present = static_cast<uint16_t>(present | 1u << p[x]);
    }
    const bool several = (present & (present - 1)) != 0;
    int foreground = 0;
    int background = 0;
    chafa_canvas_get_colors_at(canvas, c, 0, &foreground, &background);
    // A blank shows only its background, a full block only its foreground; the other is left as it is.
    const gunichar symbol = chafa_canvas_get_char_at(canvas, c, 0);
    const bool foreground_shows = foreground >= 0 && symbol != ' ';
    const bool background_shows = background >= 0 && symbol != 0x2588;
    int best_foreground = 0;
    int best_background = 0;
    long best = -1;
    for (int b = 0; b < 16; ++b) {
      if (!(present & (1u << b))) continue;
      for (int f = 0; f < 16; ++f) {
        if (!(present & (1u << f))) continue;
        if (foreground_shows && background_shows && several && f == b) continue;
        const long d = (background_shows ? Distance(background, b) : 0) +
                       (foreground_shows ? Distance(foreground, f) : 0);
        if (best < 0 || d < best) {
          best = d;
          best_foreground = f;
          best_background = b;
        }
      }
    }
    chafa_canvas_set_colors_at(canvas, c, 0,
                               foreground_shows ? static_cast<int>(kPalette[best_foreground]) : foreground,
                               background_shows ? static_cast<int>(kPalette[best_background]) : background);
  }
}

void GraphicsRenderer::RenderPicture(std::string& out) {
  ChafaCanvas* canvas = Canvas(place_.Columns, place_.Rows);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, scaled_.data(), scaled_width_,
                               scaled_height_, scaled_width_ * 4);
  GString* printed = chafa_canvas_print(canvas, term_info_);
  // Each kitty picture is a new image in the terminal: the old ones go, or they pile up in its memory.
  if (mode_ == GraphicsMode::Kitty) out += "\x1b_Ga=d,d=A\x1b\\";
  AppendCursorTo(out, place_.Row, place_.Column);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
}

}  // namespace vorti
