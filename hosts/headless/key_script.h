// The key script of the headless host: the keys to type, the animation steps to let pass between them, and
// the snapshots to take.
//
// Every character is the key of that character (UTF-8 in the script, typed as its code page 437 byte); a line
// feed, a carriage return or a CR LF pair is one Enter (13). Only "{" is special: "{{" is a "{", and "{name}"
// or "{name argument}" is one of
//   {enter} {esc} {bs} {tab}            13, 27, 8, 9
//   {ctrl-a} .. {ctrl-z}                1 .. 26
//   {ctrl-break}                        the Ctrl-Break flag
//   {up} {down} {left} {right} {home} {end} {pgup} {pgdn} {ins} {del} {f1} .. {f10}
//                                       keys without a character: 0, then their second code
//   {steps N}                           the next N key polls find no key (N decimal, 0 allowed)
//   {snap FILE}                         a PNG of the display
//   {text FILE}                         the text screen as UTF-8 text and its colours
// Names are not case-sensitive; file names are taken as written, spaces inside included, and cannot hold "}".
// A "}" outside braces is simply the key "}". A brace closes on its own line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorti {

enum class KeyScriptAction { Key, CtrlBreak, Steps, Snap, Text };

struct KeyScriptItem {
  KeyScriptAction Action = KeyScriptAction::Key;
  uint8_t Character = 0;   // Key: its code page 437 byte, or 0 for a key without a character
  uint8_t SecondCode = 0;  // Key without a character: its code (platform/machine.h KeyCode)
  uint64_t Steps = 0;
  std::string File;  // Snap, Text
  // Where the item begins in the script, counted from 1 (columns in characters), for messages.
  int Line = 0;
  int Column = 0;
};

struct KeyScriptError {
  int Line = 0;
  int Column = 0;
  std::string Message;
};

struct ParsedKeyScript {
  std::vector<KeyScriptItem> Items;
  std::optional<KeyScriptError> Error;  // the first fault; Items is then empty
};

ParsedKeyScript ParseKeyScript(std::string_view script);

// "key script NAME, line L, column C: MESSAGE"
std::string DescribeKeyScriptError(std::string_view script_name, const KeyScriptError& error);

}  // namespace vorti
