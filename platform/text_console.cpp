#include "platform/text_console.h"

#include <optional>
#include <string>

#include "core/fatal_error.h"
#include "platform/cp437.h"
#include "platform/host.h"

namespace vorti {
namespace {

constexpr int kLineLimit = 126;

struct Console {
  // The window in 0-based screen cells, its edges included.
  int left = 0, top = 0, right = Machine::kColumns - 1, bottom = Machine::kRows - 1;
  uint8_t attribute = 0x07;
  // NextKey has taken the 0 of a key without a character; its second code is still at the head of the queue.
  bool second_code_follows = false;
  ShortString last_line;  // the template of Ctrl-D and Ctrl-F, as on DOS
};

Console g_console;

void BlankRow(Machine& m, int row) {
  for (int column = g_console.left; column <= g_console.right; ++column)
    m.Cell(column, row) = TextCell{' ', g_console.attribute};
}

// Deletes the window row `row`: the rows below move up one and the bottom row becomes blank.
void CloseUpFrom(Machine& m, int row) {
  for (; row < g_console.bottom; ++row)
    for (int column = g_console.left; column <= g_console.right; ++column)
      m.Cell(column, row) = m.Cell(column, row + 1);
  BlankRow(m, g_console.bottom);
}

void NewLine(Machine& m) {
  m.CursorColumn = g_console.left;
  if (m.CursorRow < g_console.bottom) {
    ++m.CursorRow;
  } else {
    CloseUpFrom(m, g_console.top);
    if (m.ReadingLine && m.LineRow >= 0) m.LineRow = m.LineRow > g_console.top ? m.LineRow - 1 : -1;
  }
}

void Put(Machine& m, uint8_t c) {
  m.Cell(m.CursorColumn, m.CursorRow) = TextCell{c, g_console.attribute};
  if (++m.CursorColumn > g_console.right) NewLine(m);
}

// Every byte but the line ends is shown as its glyph, as the PC's screen memory shows it.
void Emit(std::string_view text) {
  Machine& m = TheMachine();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      NewLine(m);
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      Put(m, static_cast<uint8_t>(c));
    }
  }
}

// Erases the character before the cursor on the screen. The cursor stays where the character was, also when
// that is the window's last column: writing the blank there would wrap it again.
void EraseBack(Machine& m) {
  if (m.CursorColumn > g_console.left) {
    --m.CursorColumn;
  } else if (m.CursorRow > g_console.top) {
    --m.CursorRow;
    m.CursorColumn = g_console.right;
  } else {
    return;  // the line's start has scrolled out of the window
  }
  m.Cell(m.CursorColumn, m.CursorRow) = TextCell{' ', g_console.attribute};
}

void EndOnBreak() {
  Machine& m = TheMachine();
  if (!m.CtrlBreak) return;
  m.CtrlBreak = false;
  m.ReadingLine = false;
  Emit("^C\r\n");
  EndProcess(255);
}

// The next byte of the keyboard queue, waiting for the host to deliver one; a Ctrl-Break, also one pressed
// while waiting, ends the process first.
uint8_t TakeByte() {
  Machine& m = TheMachine();
  for (;;) {
    EndOnBreak();
    if (!m.Keys.empty()) {
      const uint8_t byte = m.Keys.front();
      m.Keys.pop_front();
      return byte;
    }
    TheHost().WaitForKey(m, std::nullopt);
  }
}

}  // namespace

void ResetConsole() {
  const Machine& m = TheMachine();
  g_console = Console{};
  g_console.attribute = m.Cell(m.CursorColumn, m.CursorRow).Attribute & 0x7F;
}

void SetConsoleWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > Machine::kColumns || y2 > Machine::kRows || x1 > x2 || y1 > y2) return;
  g_console.left = x1 - 1;
  g_console.top = y1 - 1;
  g_console.right = x2 - 1;
  g_console.bottom = y2 - 1;
  TheMachine().CursorColumn = g_console.left;
  TheMachine().CursorRow = g_console.top;
}

void ClearWindow() {
  Machine& m = TheMachine();
  for (int row = g_console.top; row <= g_console.bottom; ++row) BlankRow(m, row);
  m.CursorColumn = g_console.left;
  m.CursorRow = g_console.top;
}

void DeleteRow() {
  Machine& m = TheMachine();
  CloseUpFrom(m, m.CursorRow);
}

void MoveCursor(int x, int y) {
  if (x < 1 || y < 1 || x > g_console.right - g_console.left + 1 || y > g_console.bottom - g_console.top + 1)
    return;
  TheMachine().CursorColumn = g_console.left + x - 1;
  TheMachine().CursorRow = g_console.top + y - 1;
}

void SetTextColour(int colour) {
  g_console.attribute = static_cast<uint8_t>((g_console.attribute & 0x70) | (colour & 0x0F));
}

void SetBackgroundColour(int colour) {
  g_console.attribute = static_cast<uint8_t>((g_console.attribute & 0x0F) | (colour & 0x07) << 4);
}

void WriteText(std::string_view text) {
  EndOnBreak();
  Emit(text);
}

void WriteText(int32_t number) {
  WriteText(std::to_string(number));
}

ShortString ReadLine() {
  EndOnBreak();
  Machine& m = TheMachine();
  m.ReadingLine = true;
  ++m.LinesBegun;
  m.LineColumn = m.CursorColumn;
  m.LineRow = m.CursorRow;
  if (g_console.second_code_follows) {
    g_console.second_code_follows = false;
    TakeByte();
  }
  std::string line;
  const std::string_view last = g_console.last_line;
  auto append = [&](char c) {
    line += c;
    Put(m, static_cast<uint8_t>(c));
  };
  for (uint8_t key = TakeByte(); key != KeyCharacter::Enter; key = TakeByte()) {
    if (key == 0) {
      TakeByte();  // the key's second code
    } else if (key == KeyCharacter::Backspace || key == KeyCharacter::Ctrl('S')) {
      if (!line.empty()) {
        line.pop_back();
        EraseBack(m);
      }
    } else if (key == KeyCharacter::Esc || key == KeyCharacter::Ctrl('A')) {
      for (; !line.empty(); line.pop_back()) EraseBack(m);
    } else if (key == KeyCharacter::Ctrl('D')) {
      // The template was read here too: it never takes the line past the limit.
      if (line.size() < last.size()) append(last[line.size()]);
    } else if (key == KeyCharacter::Ctrl('F')) {
      while (line.size() < last.size()) append(last[line.size()]);
    } else if (IsPrintableCp437(key)) {
      if (line.size() < kLineLimit) append(static_cast<char>(key));
    }
    // Ctrl-Z and the other control keys do nothing.
  }
  m.ReadingLine = false;
  Emit("\r\n");
  g_console.last_line = ShortString(line);
  return g_console.last_line;
}

bool KeyWaiting() {
  Machine& m = TheMachine();
  TheHost().Poll(m);
  return m.KeyArrived();
}

uint8_t NextKey() {
  const uint8_t key = TakeByte();
  if (g_console.second_code_follows) {
    g_console.second_code_follows = false;
    return key;
  }
  g_console.second_code_follows = key == 0;
  return key;
}

}  // namespace vorti
