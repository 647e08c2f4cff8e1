// The text screen drawn in a terminal: each cell a character (code page 437 as UTF-8) in SGR colours. Only
// the cells that changed since the last frame are sent again.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "hosts/terminal/terminal_size.h"
#include "platform/machine.h"

namespace vorti {

enum class ColourDepth { Ansi16, TrueColour };

// The depth that the environment announces: 24-bit where COLORTERM is "truecolor" or "24bit".
ColourDepth ColourDepthFromEnvironment(const char* colorterm);

// The ANSI colour (0-15, where 8-15 are the bright ones) that shows the VGA colour vga (0-15): the two
// number their colours differently (VGA 1 blue is ANSI 4).
int AnsiColour(int vga);
// The SGR sequence that sets the foreground and background to the VGA colours given.
void AppendColours(std::string& out, int foreground, int background, ColourDepth depth);

class TextRenderer {
 public:
  static constexpr int kMinimumRows = Machine::kRows - 1;

  explicit TextRenderer(ColourDepth depth) : depth_(depth) {}

  // The terminal shows something else now (it was cleared, or showed the graphics): the next Render draws
  // everything.
  void Invalidate() {
    drawn_ = false;
    cursor_shown_.reset();
  }

  // Appends to out what brings the terminal from the last frame to this one. 80 x 25 and more shows the
  // whole screen at the top left. 80 x 24 shows rows 1 to 24, whose 25th is blank but for an answer that
  // wraps: while a line is read there, rows 2 to 25. Smaller, it shows a request for a larger terminal until
  // it has one. The cursor is shown where the console's is while a line is read, and hidden otherwise.
  void Render(const Machine& machine, TerminalSize size, std::string& out);

 private:
  void MoveTo(int row, int column, std::string& out);

  ColourDepth depth_;
  bool drawn_ = false;
  TerminalSize size_;
  int first_row_ = 0;  // the screen row shown in the terminal's top row
  bool too_small_ = false;
  std::array<TextCell, Machine::kColumns * Machine::kRows> shown_{};
  // What the terminal is in, as far as it is known: after a full redraw nothing is.
  std::optional<int> colours_;  // attribute
  int row_ = -1;                // terminal row and column of its cursor, 0-based; -1 unknown
  int column_ = -1;
  std::optional<bool> cursor_shown_;
};

}  // namespace vorti
