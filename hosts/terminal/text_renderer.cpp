/*
 * Turns the machine's text cells into escape sequences appended to a string, sending only what
 * differs from the last frame. Render first decides whether everything must be drawn anew, then
 * walks the cells, then places or hides the cursor. Moves and colour changes are left out where
 * the remembered cursor position and colours already match, so the output must reach the terminal
 * whole and in order, and Invalidate must follow when something else has drawn there.
 */
#include "hosts/terminal/text_renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace vorti {
namespace {

// Without blinking, as the PC's screen was set up: bit 7 of the attribute does nothing.
int Visible(uint8_t attribute) {
  return attribute & 0x7F;
}

void AppendRgb(std::string& out, uint32_t rgb) {
  out += std::to_string((rgb >> 16) & 0xFF);
  out += ';';
  out += std::to_string((rgb >> 8) & 0xFF);
  out += ';';
  out += std::to_string(rgb & 0xFF);
}

}  // namespace

ColourDepth ColourDepthFromEnvironment(const char* colorterm) {
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourDepth::TrueColour;
  }
  return ColourDepth::Ansi16;
}

int AnsiColour(int vga) {
  // The red and blue bits trade places; brightness is bit 3 in both.
  static constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return kAnsi[vga & 15];
}

void AppendColours(std::string& out, int foreground, int background, ColourDepth depth) {
  out += "\x1b[";
  if (depth == ColourDepth::TrueColour) {
    out += "38;2;";
    AppendRgb(out, kPalette[foreground & 15]);
    out += ";48;2;";
    AppendRgb(out, kPalette[background & 15]);
  } else {
    const int f = AnsiColour(foreground);
    const int b = AnsiColour(background);
    // Colours 0-7 are codes 30-37 and bright ones 90-97, backgrounds 10 higher: VGA 12 is ANSI 9,
    // so 91 as a foreground.
    out += std::to_string(f < 8 ? 30 + f : 90 + f - 8);
    out += ';';
    out += std::to_string(b < 8 ? 40 + b : 100 + b - 8);
  }
  out += 'm';
}

void TextRenderer::MoveTo(int row, int column, std::string& out) {
  // After a character the terminal's cursor already stands on the next cell, so a run of changed
  // cells needs one move.
  if (row == row_ && column == column_) return;
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
  row_ = row;
  column_ = column;
}

void TextRenderer::Render(const Machine& machine, TerminalSize size, std::string& out) {
  const bool too_small = size.Columns < Machine::kColumns || size.Rows < kMinimumRows;
  const int shown_rows = std::min(size.Rows, Machine::kRows);
  const bool cursor_in_last_row = machine.ReadingLine && machine.CursorRow == Machine::kRows - 1;
  // At 24 rows, with a line being read in screen row 24 (0-based), the view starts at row 1 and
  // the top row is out of sight.
  const int first_row = !too_small && shown_rows < Machine::kRows && cursor_in_last_row ? 1 : 0;

  const bool redraw = !drawn_ || size != size_ || too_small != too_small_ || first_row != first_row_;
  if (redraw) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    drawn_ = true;
    size_ = size;
    too_small_ = too_small;
    first_row_ = first_row;
    // The reset left the terminal in its default colours, which match no attribute: the first cell
    // must send its own.
    colours_.reset();
    row_ = column_ = 0;
    if (too_small) {
      const std::string request = "Please make the terminal at least " + std::to_string(Machine::kColumns) +
                                  " x " + std::to_string(kMinimumRows) + " (it is " +
                                  std::to_string(size.Columns) + " x " + std::to_string(size.Rows) + ").";
      // Broken into lines of the terminal's width, so that it shows whole on however narrow a one.
      const size_t width = static_cast<size_t>(std::max(size.Columns, 1));
      for (size_t start = 0, row = 0; start < request.size() && row < static_cast<size_t>(size.Rows);
           start += width, ++row) {
        MoveTo(static_cast<int>(row), 0, out);
        out += request.substr(start, width);
        // A piece as wide as the terminal leaves the cursor's place uncertain, so the next MoveTo
        // must not be skipped.
        row_ = -1;
      }
    }
  }

  if (!too_small) {
    for (int r = 0; r < shown_rows; ++r) {
      const int screen_row = first_row + r;
      for (int c = 0; c < Machine::kColumns; ++c) {
        const TextCell& cell = machine.Cell(c, screen_row);
        // Indexed by screen row, not terminal row: when first_row changes, unchanged cells still
        // compare equal though they have moved, hence the full redraw then.
        TextCell& shown = shown_[screen_row * Machine::kColumns + c];
        if (!redraw && cell.Character == shown.Character &&
            Visible(cell.Attribute) == Visible(shown.Attribute)) {
          continue;
        }
        MoveTo(r, c, out);
        if (colours_ != Visible(cell.Attribute)) {
          AppendColours(out, cell.Attribute & 0x0F, (cell.Attribute >> 4) & 0x07, depth_);
          colours_ = Visible(cell.Attribute);
        }
        AppendUtf8(out, Cp437ToUnicode(cell.Character));
        shown = cell;
        // Without automatic wrap the terminal's cursor stays in the last column after it.
        if (++column_ >= Machine::kColumns) row_ = column_ = -1;
      }
    }
  }

  const int cursor_row = machine.CursorRow - first_row;
  const bool show_cursor = !too_small && machine.ReadingLine && cursor_row >= 0 && cursor_row < shown_rows &&
                           machine.CursorColumn >= 0 && machine.CursorColumn < Machine::kColumns;
  if (show_cursor) {
    MoveTo(cursor_row, machine.CursorColumn, out);
    // An unknown state, as after Invalidate, equals neither true nor false, so the sequence is
    // sent in both branches.
    if (cursor_shown_ != true) out += "\x1b[?25h";
  } else if (cursor_shown_ != false) {
    out += "\x1b[?25l";
  }
  cursor_shown_ = show_cursor;
}

}  // namespace vorti
