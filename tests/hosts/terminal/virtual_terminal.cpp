/*
 * Plays the part of a terminal for the tests: it takes the bytes a program would send and keeps
 * the resulting screen in memory. Feed splits the stream into escape sequences, control bytes and
 * UTF-8 characters; Csi and Sgr change the cursor, the modes and the pen, and Put writes a
 * character with the pen's colours. Whatever is not modelled is recorded as an error and reading
 * goes on, so a test has to look at the errors as well as the cells. Bytes may arrive in pieces,
 * since an unfinished end waits for the next Feed.
 */
#include "tests/hosts/terminal/virtual_terminal.h"

#include <charconv>

#include "hosts/common/utf8.h"
#include "platform/cp437.h"

namespace vorti::testing {
namespace {

// The 16 ANSI colours as a terminal with the VGA's palette shows them: ANSI numbers them red 1, blue 4.
constexpr uint32_t kAnsiColours[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                       0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                       0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

// Splits at semicolons, with -1 for an empty place: "5;" gives 5 and -1. Even an empty string
// gives one element, which is why Csi may read p[0] without checking the size.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  size_t start = 0;
  while (start <= parameters.size()) {
    size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    int n = -1;  // absent
    if (end > start) std::from_chars(parameters.data() + start, parameters.data() + end, n);
    numbers.push_back(n);
    start = end + 1;
  }
  return numbers;
}

}  // namespace

VirtualTerminal::VirtualTerminal(int columns, int rows, bool auto_wrap)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)), auto_wrap_(auto_wrap) {}

uint32_t VirtualTerminal::ShownForeground(int column, int row) const {
  // Inverse is kept as a flag and the colours are swapped only on reading, so the cell still holds
  // the colours as they were set.
  const Cell& c = At(column, row);
  return c.Inverse ? c.Background : c.Foreground;
}

uint32_t VirtualTerminal::ShownBackground(int column, int row) const {
  const Cell& c = At(column, row);
  return c.Inverse ? c.Foreground : c.Background;
}

std::string VirtualTerminal::RowText(int row) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) AppendUtf8(text, At(c, row).Character);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void VirtualTerminal::Error(std::string what) {
  errors_.push_back(std::move(what));
}

void VirtualTerminal::Put(char32_t c) {
  // The wrap is put off until the next character: after the 80th of 80 columns column_ is 80 and
  // the row is unchanged. A full last row therefore causes no error by itself.
  if (column_ >= columns_ && auto_wrap_) {
    column_ = 0;
    ++row_;
  }
  // The screen does not scroll, so a wrap below the last row ends here as an error and nothing is
  // written.
  if (row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
    Error("a character written outside the screen, at column " + std::to_string(column_ + 1) + " row " +
          std::to_string(row_ + 1));
    return;
  }
  Cell& cell = cells_[row_ * columns_ + column_];
  // Copies colours and the inverse flag together; the character has to be set after this, or the
  // pen's would replace it.
  cell = pen_;
  cell.Character = c;
  last_ = c;
  ++printed_;
  // Without automatic wrap a terminal's cursor stays in the last column.
  if (++column_ >= columns_ && !auto_wrap_) column_ = columns_ - 1;
}

void VirtualTerminal::Sgr(const std::vector<int>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    // An absent parameter counts as 0, so a bare "CSI m" resets the pen.
    const int n = p[i] < 0 ? 0 : p[i];
    if (n == 0) {
      pen_ = Cell();
    } else if (n == 7) {
      pen_.Inverse = true;
    } else if (n == 27) {
      pen_.Inverse = false;
    } else if (n >= 30 && n <= 37) {
      pen_.Foreground = kAnsiColours[n - 30];
    } else if (n >= 90 && n <= 97) {
      // The bright colours are the upper half of the table: 93 takes entry 11.
      pen_.Foreground = kAnsiColours[n - 90 + 8];
    } else if (n >= 40 && n <= 47) {
      pen_.Background = kAnsiColours[n - 40];
    } else if (n >= 100 && n <= 107) {
      pen_.Background = kAnsiColours[n - 100 + 8];
    } else if (n == 39) {
      pen_.Foreground = kDefaultColour;
    } else if (n == 49) {
      pen_.Background = kDefaultColour;
    } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      // Three parameters make one 0xRRGGBB value: 170, 85, 0 become 0xAA5500. Other forms of 38
      // and 48 end as errors.
      const uint32_t rgb = static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
      (n == 38 ? pen_.Foreground : pen_.Background) = rgb;
      i += 4;
    } else {
      Error("SGR " + std::to_string(n));
      // The numbers after an unknown one could be its arguments, so they are not read as
      // attributes. Those before it have already taken effect.
      return;
    }
  }
}

void VirtualTerminal::Csi(std::string_view parameters, char final_byte) {
  const bool is_private = !parameters.empty() && parameters[0] == '?';
  const std::vector<int> p = Numbers(is_private ? parameters.substr(1) : parameters);
  const std::string sequence = "CSI " + std::string(parameters) + final_byte;
  if (is_private) {
    const bool on = final_byte == 'h';
    if (final_byte != 'h' && final_byte != 'l') {
      Error(sequence);
    } else if (p[0] == 25) {
      cursor_visible_ = on;
    } else if (p[0] == 7) {
      auto_wrap_ = on;
    } else if (p[0] == 1049) {
      alternate_ = on;
      // Entering and leaving the alternate screen both blank the cells; the earlier contents are
      // not kept, and cursor and pen stay as they are.
      cells_.assign(cells_.size(), Cell());
    } else {
      Error(sequence);
    }
    return;
  }
  switch (final_byte) {
    case 'H': {
      // The row comes first and both count from 1, with 1 for an absent or zero value: "5;10" sets
      // row_ 4 and column_ 9.
      const int row = p.size() > 0 && p[0] > 0 ? p[0] : 1;
      const int column = p.size() > 1 && p[1] > 0 ? p[1] : 1;
      // The move is still carried out, so a character printed there adds an error of its own.
      if (row > rows_ || column > columns_) Error("the cursor moved outside the screen: " + sequence);
      row_ = row - 1;
      column_ = column - 1;
      ++cursor_moves_;
      break;
    }
    case 'J':
      if (p[0] != 2) {
        Error(sequence);
      } else {
        Cell blank;
        // Erased cells take the pen's current colours, so a program must set its background before
        // clearing. The cursor does not move.
        blank.Foreground = pen_.Foreground;
        blank.Background = pen_.Background;
        cells_.assign(cells_.size(), blank);
      }
      break;
    case 'm':
      Sgr(p);
      break;
    case 'b':
      // Repeats the last character through Put, so each copy moves the cursor, may wrap and counts
      // as printed.
      for (int i = 0; i < (p[0] > 0 ? p[0] : 1); ++i) Put(last_);
      break;
    case 'c':
      if (p[0] > 0) Error(sequence);
      ++attribute_requests_;  // the primary device attributes: an answer, no change to the screen
      break;
    default:
      Error(sequence);
      break;
  }
}

void VirtualTerminal::Feed(std::string_view bytes) {
  pending_.append(bytes);
  // A view into pending_, which must not change until the loop is done; that is why the bytes read
  // are erased only at the end.
  const std::string_view all = pending_;
  size_t i = 0;
  while (i < all.size()) {
    const auto b = static_cast<unsigned char>(all[i]);
    if (b == 0x1B) {
      // Leaving the loop with i still at the escape byte keeps the whole sequence for the next
      // Feed, which reads it again from its start.
      if (i + 1 >= all.size()) break;
      const char kind = all[i + 1];
      if (kind == '[') {
        size_t end = i + 2;
        // Bytes 0x20 to 0x3F are parameters and intermediates; the first byte outside that range
        // has to be the final one, 0x40 to 0x7E.
        while (end < all.size() && static_cast<unsigned char>(all[end]) >= 0x20 &&
               static_cast<unsigned char>(all[end]) <= 0x3F) {
          ++end;
        }
        if (end >= all.size()) break;
        const auto final_byte = static_cast<unsigned char>(all[end]);
        if (final_byte < 0x40 || final_byte > 0x7E) {
          Error("a broken CSI sequence");
        } else {
          Csi(all.substr(i + 2, end - i - 2), static_cast<char>(final_byte));
        }
        i = end + 1;
      } else if (kind == 'P' || kind == '_') {
        // A sixel picture (DCS) or a kitty graphics command (APC), up to its ST.
        const size_t end = all.find("\x1b\\", i + 2);
        if (end == std::string_view::npos) break;
        const std::string_view body = all.substr(i + 2, end - i - 2);
        // A kitty picture comes in chunks, the first of which says a=T (transmit and show).
        if (kind == 'P' || body.substr(0, 4) == "Ga=T") ++pictures_;
        i = end + 2;
      } else if (kind == '\\') {
        i += 2;  // a lone ST: ends nothing, shows nothing
      } else {
        Error(std::string("ESC ") + kind);
        i += 2;
      }
      continue;
    }
    if (b == 0x18) {  // CAN: ends a cut-off sequence
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      // Line feeds and carriage returns count as errors too: output has to place the cursor with
      // CSI H.
      Error("control byte " + std::to_string(b));
      ++i;
      continue;
    }
    const Utf8Decoded decoded = DecodeUtf8(all.substr(i));
    // A character split between two Feeds waits for its remaining bytes, while a wrong byte is
    // reported and skipped.
    if (decoded.Result == Utf8Result::CutOff) break;
    if (decoded.Result == Utf8Result::BadByte) {
      Error("bad UTF-8 byte " + std::to_string(b));
    } else {
      Put(decoded.Code);
    }
    i += decoded.Length;
  }
  pending_.erase(0, i);
}

}  // namespace vorti::testing
