// The text console: an 80 x 25 colour text screen with one active window, and the keyboard.
// Columns and rows count from 1, relative to the active window except in SetConsoleWindow.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/short_string.h"

namespace vorti {

// Start-up state: the window is the whole screen, the colours are those of the cell under the cursor.
void ResetConsole();

// The screen rectangle becomes the active window and the cursor goes to its top-left. A rectangle that is
// inverted or does not fit the screen is ignored.
void SetConsoleWindow(int x1, int y1, int x2, int y2);
// Blanks the window in the current colours; the cursor goes to its top-left.
void ClearWindow();
// Deletes the window row under the cursor: the rows below move up, the bottom row is blank. The cursor stays.
void DeleteRow();
// Ignored outside the window.
void MoveCursor(int x, int y);
void SetTextColour(int colour);        // 0-15
void SetBackgroundColour(int colour);  // 0-7
// Characters at the cursor in the current colours, wrapping after the window's last column and scrolling
// below its bottom row. "\r\n" (or either alone) moves to column 1 of the next row; every other byte is shown
// as its glyph.
void WriteText(std::string_view text);
void WriteText(int32_t number);  // decimal, no leading spaces
// One line with echo and editing, at most 126 characters, without its end; Enter echoes a line end.
// Backspace or Ctrl-S deletes the last character, Esc or Ctrl-A all; Ctrl-D copies the next character and
// Ctrl-F the rest of the line last entered. Other control keys and keys without a character are ignored.
// Keys already queued are read first; then the host is asked to wait for more.
ShortString ReadLine();
// Asks the host to poll, then tells whether a key is waiting (a pending Ctrl-Break counts as one); takes
// nothing.
bool KeyWaiting();
// Waits for a key and takes it: its character, or 0 for a key without one. Its second code stays queued: the
// next NextKey returns it, the next ReadLine discards it.
uint8_t NextKey();
// A Ctrl-Break pending at ReadLine (also while it waits), NextKey or WriteText writes "^C" and a line end,
// then ends the process with exit code 255.

}  // namespace vorti
