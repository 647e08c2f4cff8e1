// What a key pressed on the page means to the machine: the same keys as the window host gives, from the
// browser's KeyboardEvent instead of SDL's.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorti {

// A keydown of the page, as the browser reports it.
struct PageKey {
  std::string_view Key;  // KeyboardEvent.key in UTF-8: "a", "°", "Enter", "ArrowUp", "F5", "Dead", ...
  bool Ctrl = false;
  bool Alt = false;
  bool Meta = false;
};

struct MachineKey {
  std::array<uint8_t, 2> Bytes{};  // for the keyboard queue: a character, or 0 and the second code
  int Count = 0;
  bool CtrlBreak = false;
  // Whether the machine takes the key; the others are left to the browser (its shortcuts, zoom, devtools).
  bool Taken() const { return Count > 0 || CtrlBreak; }
};

// Characters go in as code page 437 (those it lacks are left to the browser); Enter, Backspace and Esc as
// their control codes, Ctrl-letters as 1-26, Ctrl-C and Ctrl-Pause as Ctrl-Break; arrows, Home, End, PgUp,
// PgDn, Ins, Del and F1-F10 as 0 and their second code. Tab moves the page's focus; keys with Meta (Command)
// stay the browser's, and so do Alt with a letter or digit of ASCII (its menus); Ctrl with Alt is AltGr,
// which types.
MachineKey TranslateKeyDown(const PageKey& key);

}  // namespace vorti
