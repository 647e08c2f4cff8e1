// The graphics screen drawn in a terminal through chafa: as symbols in 24-bit or 16 colours, or as a sixel
// or kitty picture, as large as the terminal holds it with its 4:3 kept, and centred. Symbols are braille
// cells, whose eight dots keep one-pixel lines and the graphs' dotted curves visible; they take at least 80
// columns where the terminal has them, so that the texts drawn on the framebuffer show as characters
// (text_overlay.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_size.h"
#include "hosts/terminal/text_overlay.h"
#include "platform/machine.h"

struct ChafaCanvas;
struct ChafaCanvasConfig;
struct ChafaTermInfo;

namespace vorti {

enum class GraphicsMode { Symbols24, Symbols16, Sixels, Kitty };

struct GraphicsChoice {
  GraphicsMode Mode = GraphicsMode::Symbols16;
  // "auto" found neither kitty graphics nor sixels in the environment: the terminal is to be asked whether
  // it has sixels (device_attributes.h), which then take the place of Mode.
  bool AskForSixels = false;
};

// option is HostOptions::TerminalGraphics: "auto" takes kitty graphics or sixels where chafa's detection
// finds them in the environment envp (it reads only the variables: TERM, COLORTERM, KITTY_WINDOW_ID, ...),
// and symbols otherwise, in 24-bit colour where COLORTERM announces it and in 16 colours elsewhere; the
// other names are the person's choice, taken as it is. An unknown name fails with a one-line reason.
bool ChooseGraphicsMode(std::string_view option, char** envp, GraphicsChoice& choice, std::string& error);

class GraphicsRenderer {
 public:
  // Where the picture goes, in the terminal's cells, 0-based.
  struct Placement {
    int Column = 0;
    int Row = 0;
    int Columns = 0;
    int Rows = 0;
  };

  GraphicsRenderer(GraphicsMode mode, char** envp);
  ~GraphicsRenderer();
  GraphicsRenderer(const GraphicsRenderer&) = delete;
  GraphicsRenderer& operator=(const GraphicsRenderer&) = delete;

  GraphicsMode Mode() const { return mode_; }
  static Placement Place(GraphicsMode mode, TerminalSize size);

  // The terminal shows something else now: the next Render sends the whole picture.
  void Invalidate() {
    shown_.clear();
    shown_cells_.clear();
  }
  // Appends the picture of the framebuffer to out. Symbols are sent in runs of cells, only those that differ
  // from what the terminal shows, and the texts' characters after them; a sixel or kitty picture is sent
  // whole.
  void Render(const Machine& machine, TerminalSize size, std::string& out);

 private:
  void Configure(TerminalSize size);
  void ReleaseCanvases();
  ChafaCanvas* Canvas(int columns, int rows);
  // Which rows of the framebuffer (Machine::kWidth x kHeight) differ from scaled_frame_, and from which
  // column to which; then scaled_frame_ becomes frame.
  struct Span {
    int First = Machine::kWidth;
    int Last = -1;  // none when below First
  };
  void FindChanges(const uint8_t* frame, std::vector<Span>& changed);
  // For a sixel or kitty picture: the framebuffer at the size that chafa works at, into scaled_.
  void Scale(const uint8_t* frame);
  // For symbols: each cell's braille dots worked out from the framebuffer, as the 8 x 8 pixels that chafa
  // matches against its braille symbols, into scaled_.
  void SampleDots(const uint8_t* frame);
  void SampleCell(const uint8_t* frame, int column, int row);
  void RenderSymbols(std::string& out);
  // The characters of the texts in a row of cells: those that changed, and those that chafa drew over
  // (columns first to last; none when first is -1).
  void RenderTexts(int row, int first, int last, bool whole, std::string& out);
  void SnapColours(ChafaCanvas* canvas, int row, int first, int columns);
  void RenderPicture(std::string& out);

  GraphicsMode mode_;
  ChafaTermInfo* term_info_ = nullptr;
  ChafaCanvasConfig* config_ = nullptr;  // for the whole picture; none before the first Render
  std::vector<ChafaCanvas*> canvases_;
  TerminalSize size_;
  Placement place_;
  int scaled_width_ = 0;
  int scaled_height_ = 0;
  std::vector<uint8_t> scaled_frame_;  // the framebuffer that scaled_ shows; empty before the first
  uint8_t scaled_background_ = 0;
  std::vector<uint8_t> scaled_colours_;  // palette indices
  std::vector<uint8_t> scaled_;          // the same as RGBA
  std::vector<uint8_t> shown_;      // scaled_ as the terminal shows it; empty when it shows something else
  std::vector<int> column_starts_;  // of each picture pixel's block in the framebuffer, or each dot's
  std::vector<int> row_starts_;     // of each dot's block in the framebuffer
  std::vector<Span> changed_;
  TextOverlay overlay_;
  std::vector<OverlayCell> shown_cells_;  // the texts' characters as the terminal shows them
};

}  // namespace vorti
