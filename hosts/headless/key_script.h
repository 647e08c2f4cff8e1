// The key script of the headless host: the keys to type, the animation steps to let pass between them, the
// snapshots to take and the animation to record.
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
//   {gif FILE N}                        the next N steps of the animation as an animated GIF (N from 1)
//   {csv FILE N}                        the next N steps' numbers, a row a step
// Names are not case-sensitive; file names are taken as written, spaces inside included, and cannot hold "}"
// (in {gif} and {csv} the number is the last word).
// A "}" outside braces is simply the key "}". A brace closes on its own line. A byte order mark at the very
// start is no key: some editors write one into a UTF-8 file.
//
// A {gif} or {csv} needs the animation, and the steps to record: one that comes before the script's first
// key (the program starts with its title screen, unless answers typed for the person start the animation
// first), or that is followed by fewer {steps} than it records before the next key or the script's end, is
// refused with the script; so is one into the file of another under way (the one would replace the other),
// or one more than kMostRecordingsAtOnce at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorti {

enum class KeyScriptAction { Key, CtrlBreak, Steps, Snap, Text, Gif, Csv };

struct KeyScriptItem {
  KeyScriptAction Action = KeyScriptAction::Key;
  uint8_t Character = 0;   // Key: its code page 437 byte, or 0 for a key without a character
  uint8_t SecondCode = 0;  // Key without a character: its code (platform/machine.h KeyCode)
  uint64_t Steps = 0;      // Steps; Gif and Csv: the steps they record
  std::string File;        // Snap, Text, Gif, Csv
  // Where the item begins in the script, counted from 1 (columns in characters), for messages.
  int Line = 0;
  int Column = 0;
};

// The items of a script, packed: a key takes two bytes, its place in the script included (as the step from
// the item before), so that a script of millions of keys stays small. Read back in order with a Reader.
class KeyScript {
 public:
  class Reader {
   public:
    explicit Reader(const KeyScript& script) : code_(&script.code_) {}
    // The next item, or false at the end.
    bool Next(KeyScriptItem& item);

   private:
    uint64_t Number();

    const std::string* code_;
    size_t offset_ = 0;
    int line_ = 1;
    int column_ = 0;
  };

  // Room for this many bytes of items, so that a long script is packed without growing its buffer again and
  // again (each time copying it and leaving the old one behind in the heap).
  void Reserve(size_t bytes) { code_.reserve(bytes); }
  // Adds an item after the others; its place must come after theirs.
  void Append(const KeyScriptItem& item);
  bool Empty() const { return code_.empty(); }
  size_t Bytes() const { return code_.size(); }

 private:
  void AppendNumber(uint64_t number);

  std::string code_;
  int line_ = 1;  // of the last item
  int column_ = 0;
};

struct KeyScriptError {
  int Line = 0;
  int Column = 0;
  std::string Message;
};

struct ParsedKeyScript {
  KeyScript Script;
  std::optional<KeyScriptError> Error;  // the first fault; Script is then empty
};

// Each recording under way holds its frames or its rows in memory until they are written.
inline constexpr int kMostRecordingsAtOnce = 64;

// What the program shows when the script begins: its title screen, or, when the first pass's answers are
// typed for the person ahead of it (--preset, --coils), the animation at its first key poll.
enum class ScriptStart { TitleScreen, Animation };

// Two recordings' files are one where their folders, as the system resolves them at the parse, and their
// names are.
ParsedKeyScript ParseKeyScript(std::string_view script, ScriptStart start = ScriptStart::TitleScreen);

// "{gif FILE N}" or "{csv FILE N}", as messages name a recording.
std::string DescribeRecording(const KeyScriptItem& item);

// "key script NAME, line L, column C: MESSAGE"
std::string DescribeKeyScriptError(std::string_view script_name, const KeyScriptError& error);

}  // namespace vorti
