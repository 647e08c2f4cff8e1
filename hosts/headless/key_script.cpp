#include "hosts/headless/key_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/quoted.h"
#include "hosts/common/utf8.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace vorti {
namespace {

// The packed items. Each is a head byte and what follows it:
//   head bits 0-2: the Kind; bit 3 (kNextLine): it stands on the line after the item before; bits 4-7: its
//     column, counted on from the item before on the same line and from the line's start on the next line,
//     or 0 when that does not fit in four bits and follows as a number
//   then: the character (kCharacter), the second code (kNoCharacter), the number of steps (kSteps), the
//     file name's length and bytes (kSnap, kText), or 0 for a {gif} and 1 for a {csv}, the number of steps
//     and the file name (kRecord)
// Where an item stands more than one line below the item before, a kLines head with the number of lines
// skipped comes first. Numbers take seven bits a byte, low bits first, the top bit set on all but the last.
enum Kind : uint8_t { kCharacter, kNoCharacter, kCtrlBreak, kSteps, kSnap, kText, kLines, kRecord };
constexpr uint8_t kNextLine = 8;

struct NamedKey {
  std::string_view Name;
  uint8_t Character;
  uint8_t SecondCode;
};

constexpr std::array<NamedKey, 14> kNamedKeys = {{
    {"enter", KeyCharacter::Enter, 0},
    {"esc", KeyCharacter::Esc, 0},
    {"bs", KeyCharacter::Backspace, 0},
    {"tab", KeyCharacter::Tab, 0},
    {"up", 0, KeyCode::Up},
    {"down", 0, KeyCode::Down},
    {"left", 0, KeyCode::Left},
    {"right", 0, KeyCode::Right},
    {"home", 0, KeyCode::Home},
    {"end", 0, KeyCode::End},
    {"pgup", 0, KeyCode::PageUp},
    {"pgdn", 0, KeyCode::PageDown},
    {"ins", 0, KeyCode::Insert},
    {"del", 0, KeyCode::Delete},
}};

// The code point at text[i] and its length in bytes; 0 as the length for bytes that are not UTF-8.
std::pair<char32_t, int> CharacterAt(std::string_view text, size_t i) {
  const Utf8Decoded decoded = DecodeUtf8(text.substr(i));
  if (decoded.Result != Utf8Result::Character) return {0, 0};
  return {decoded.Code, static_cast<int>(decoded.Length)};
}

bool IsLineEnd(char32_t c) {
  return c == '\n' || c == '\r';
}
bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t';
}

std::string Lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The key that a name in braces stands for, if it is one.
std::optional<KeyScriptItem> NamedKeyItem(const std::string& name) {
  KeyScriptItem item;
  if (name == "ctrl-break") {
    item.Action = KeyScriptAction::CtrlBreak;
    return item;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (name == key.Name) {
      item.Character = key.Character;
      item.SecondCode = key.SecondCode;
      return item;
    }
  }
  if (name.size() == 6 && name.starts_with("ctrl-") && name[5] >= 'a' && name[5] <= 'z') {
    item.Character = KeyCharacter::Ctrl(name[5]);
    return item;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    int number = 0;
    const char* end = name.data() + name.size();
    auto [stop, ec] = std::from_chars(name.data() + 1, end, number);
    if (ec == std::errc() && stop == end && name[1] != '0' && number >= 1 && number <= 10) {
      item.SecondCode = static_cast<uint8_t>(KeyCode::F1 + number - 1);
      return item;
    }
  }
  return std::nullopt;
}

// Where a recording's file lands: its folder as the system resolves it now, and its name, so that two
// spellings of one place ("x", "./x", "/the/folder/x", or a link to the folder) are one.
std::string Destination(const std::string& file) {
  namespace fs = std::filesystem;
  const fs::path path(file);
  const fs::path written = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code failed;
  fs::path folder = fs::weakly_canonical(fs::absolute(written, failed), failed);
  if (failed) folder = written.lexically_normal();
  return (folder / path.filename()).string();
}

// A place in the script: the byte offset, and the line and column that a person sees there.
struct Place {
  size_t Offset = 0;
  int Line = 1;
  int Column = 1;
};

class Parser {
 public:
  Parser(std::string_view script, ScriptStart start) : script_(script), start_(start) {
    if (script_.starts_with("\xEF\xBB\xBF")) script_.remove_prefix(3);
  }

  ParsedKeyScript Run() {
    ParsedKeyScript result;
    if (CheckUtf8()) {
      items_.Reserve(2 * script_.size());  // a key, the densest item, packs into two bytes
      while (at_.Offset < script_.size()) {
        const char c = script_[at_.Offset];
        bool parsed = true;
        if (c == '{' && at_.Offset + 1 < script_.size() && script_[at_.Offset + 1] == '{') {
          AddKey(at_, '{');
          Skip(2);
        } else if (c == '{') {
          parsed = Brace();
        } else {
          parsed = Character();
        }
        if (!parsed) break;
      }
    }
    if (!error_) CheckRecordings();
    if (error_) {
      result.Error = std::move(error_);
    } else {
      result.Script = std::move(items_);
    }
    return result;
  }

 private:
  bool Fail(const Place& at, std::string message) {
    error_ = KeyScriptError{at.Line, at.Column, std::move(message)};
    return false;
  }

  void AddKey(const Place& at, uint8_t character) {
    KeyScriptItem item;
    item.Character = character;
    item.Line = at.Line;
    item.Column = at.Column;
    items_.Append(item);
  }

  // Moves past the character at place, which is length bytes long.
  void Step(Place& place, char32_t code, int length) const {
    place.Offset += length;
    const bool crlf = code == '\r' && place.Offset < script_.size() && script_[place.Offset] == '\n';
    if (IsLineEnd(code) && !crlf) {
      ++place.Line;
      place.Column = 1;
    } else {
      ++place.Column;
    }
  }

  // Moves past count characters of the checked script.
  void Skip(int count) {
    for (int i = 0; i < count; ++i) {
      auto [code, length] = CharacterAt(script_, at_.Offset);
      Step(at_, code, length);
    }
  }

  // The first fault of all is a byte that is not UTF-8, wherever it stands.
  bool CheckUtf8() {
    for (Place place; place.Offset < script_.size();) {
      auto [code, length] = CharacterAt(script_, place.Offset);
      if (length == 0) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X",
                      static_cast<unsigned>(static_cast<uint8_t>(script_[place.Offset])));
        return Fail(place, std::string("invalid UTF-8 (byte ") + byte + ")");
      }
      Step(place, code, length);
    }
    return true;
  }

  bool Character() {
    const Place c = at_;
    auto [code, length] = CharacterAt(script_, at_.Offset);
    Step(at_, code, length);
    if (code == '\r' && at_.Offset < script_.size() && script_[at_.Offset] == '\n')
      return true;  // the LF is the Enter
    if (IsLineEnd(code)) {
      AddKey(c, KeyCharacter::Enter);
      return true;
    }
    // A 0 in the keyboard queue announces a key without a character.
    if (code == 0) return Fail(c, "a NUL character is not a key");
    std::optional<uint8_t> byte = UnicodeToCp437(code);
    if (!byte) {
      char number[16];
      std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
      std::string shown;
      AppendUtf8(shown, code);
      return Fail(c, Quoted(shown) + " (" + number + ") has no key: it is not in code page 437");
    }
    AddKey(c, *byte);
    return true;
  }

  // "{name}" or "{name argument}" at the parser's place, which moves past the closing brace.
  bool Brace() {
    const Place open = at_;
    // Braces and line ends are ASCII, which is never part of a longer UTF-8 sequence.
    const size_t close = script_.find_first_of("}\r\n", open.Offset + 1);
    if (close == std::string_view::npos || script_[close] != '}')
      return Fail(open, "unclosed \"{\" (a brace closes on its own line; a \"{\" itself is written \"{{\")");
    const std::string_view inside = script_.substr(open.Offset + 1, close - open.Offset - 1);
    const std::string_view whole = script_.substr(open.Offset, close - open.Offset + 1);
    for (char byte : whole)
      if ((static_cast<uint8_t>(byte) & 0xC0) != 0x80) ++at_.Column;
    at_.Offset = close + 1;

    size_t name_end = 0;
    while (name_end < inside.size() && !IsBlank(inside[name_end])) ++name_end;
    const std::string name = Lowercase(inside.substr(0, name_end));
    std::string_view argument = inside.substr(name_end);
    while (!argument.empty() && IsBlank(argument.front())) argument.remove_prefix(1);
    while (!argument.empty() && IsBlank(argument.back())) argument.remove_suffix(1);

    KeyScriptItem item;
    // The number of steps of a {steps}, {gif} or {csv}, from the least it may be.
    auto steps = [&](std::string_view number, uint64_t least) -> std::optional<uint64_t> {
      uint64_t n = 0;
      auto [stop, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
      if (ec == std::errc::result_out_of_range) {
        Fail(open, "too many steps in " + Quoted(whole));
        return std::nullopt;
      }
      if (ec != std::errc() || stop != number.data() + number.size() || n < least) {
        Fail(open, "bad number of steps " + Quoted(number) + " in " + Quoted(whole) +
                       " (a whole number from " + std::to_string(least) + ")");
        return std::nullopt;
      }
      return n;
    };
    if (name == "steps") {
      if (argument.empty()) return Fail(open, "{steps} needs a number: {steps N}");
      const std::optional<uint64_t> n = steps(argument, 0);
      if (!n) return false;
      item.Action = KeyScriptAction::Steps;
      item.Steps = *n;
    } else if (name == "gif" || name == "csv") {
      size_t blank = argument.size();
      while (blank > 0 && !IsBlank(argument[blank - 1])) --blank;
      std::string_view file = argument.substr(0, blank);
      while (!file.empty() && IsBlank(file.back())) file.remove_suffix(1);
      if (file.empty())
        return Fail(open, "{" + name + "} needs a file name and a number of steps: {" + name + " FILE N}");
      const std::optional<uint64_t> n = steps(argument.substr(blank), 1);
      if (!n) return false;
      item.Action = name == "gif" ? KeyScriptAction::Gif : KeyScriptAction::Csv;
      item.Steps = *n;
      item.File = std::string(file);
    } else if (name == "snap" || name == "text") {
      if (argument.empty()) return Fail(open, "{" + name + "} needs a file name: {" + name + " FILE}");
      item.Action = name == "snap" ? KeyScriptAction::Snap : KeyScriptAction::Text;
      item.File = std::string(argument);
    } else {
      std::optional<KeyScriptItem> key = NamedKeyItem(name);
      if (!key) return Fail(open, "unknown name " + Quoted(whole) + " (a \"{\" itself is written \"{{\")");
      if (!argument.empty()) return Fail(open, "{" + name + "} takes no argument");
      item = *key;
    }
    item.Line = open.Line;
    item.Column = open.Column;
    items_.Append(item);
    return true;
  }

  // Every {gif} and {csv} comes after a key (or the answers typed ahead) and before the steps it records: the
  // program starts with its title screen, and a key ends the animation. Those under way at once have files
  // of their own, and are not too many.
  void CheckRecordings() {
    struct Recording {
      KeyScriptItem Item;
      uint64_t StepsToCome;
      std::string Destination;
    };
    std::vector<Recording> recording;
    bool typed = start_ == ScriptStart::Animation;
    auto too_few = [&](const std::string& before) {
      for (const Recording& r : recording) {
        if (r.StepsToCome == 0) continue;
        const KeyScriptItem& item = r.Item;
        error_ = KeyScriptError{item.Line, item.Column,
                                DescribeRecording(item) + " records the next " + std::to_string(item.Steps) +
                                    " steps, but only " + std::to_string(item.Steps - r.StepsToCome) +
                                    " follow it (with {steps N}) before " + before};
        return true;
      }
      return false;
    };
    auto fail = [&](const KeyScriptItem& item, std::string message) {
      error_ = KeyScriptError{item.Line, item.Column, std::move(message)};
    };
    KeyScriptItem item;
    for (KeyScript::Reader reader(items_); reader.Next(item);) {
      switch (item.Action) {
        case KeyScriptAction::Key:
        case KeyScriptAction::CtrlBreak:
          if (too_few("the next key, at line " + std::to_string(item.Line) + ", column " +
                      std::to_string(item.Column)))
            return;
          recording.clear();
          typed = typed || item.Action == KeyScriptAction::Key;
          break;
        case KeyScriptAction::Steps:
          for (Recording& r : recording) r.StepsToCome -= std::min(r.StepsToCome, item.Steps);
          std::erase_if(recording, [](const Recording& r) { return r.StepsToCome == 0; });
          break;
        case KeyScriptAction::Gif:
        case KeyScriptAction::Csv: {
          if (!typed) {
            return fail(item, std::string("{") + (item.Action == KeyScriptAction::Gif ? "gif" : "csv") +
                                  "} records the animation, and none runs before the first key: the program "
                                  "starts with its title screen");
          }
          if (recording.size() == kMostRecordingsAtOnce) {
            return fail(item, DescribeRecording(item) + " would make " +
                                  std::to_string(kMostRecordingsAtOnce + 1) +
                                  " recordings at once: at most " + std::to_string(kMostRecordingsAtOnce) +
                                  " may run at once");
          }
          std::string destination = Destination(item.File);
          for (const Recording& r : recording) {
            if (r.Destination == destination) {
              return fail(item, DescribeRecording(item) + " records into " + Quoted(item.File) +
                                    " while the " + DescribeRecording(r.Item) + " at line " +
                                    std::to_string(r.Item.Line) + ", column " +
                                    std::to_string(r.Item.Column) + " does: the one would replace the other");
            }
          }
          recording.push_back({item, item.Steps, std::move(destination)});
          break;
        }
        case KeyScriptAction::Snap:
        case KeyScriptAction::Text:
          break;
      }
    }
    too_few("the script ends");
  }

  std::string_view script_;
  ScriptStart start_;
  Place at_;
  KeyScript items_;
  std::optional<KeyScriptError> error_;
};

}  // namespace

void KeyScript::AppendNumber(uint64_t number) {
  for (; number >= 0x80; number >>= 7) code_ += static_cast<char>(0x80 | (number & 0x7F));
  code_ += static_cast<char>(number);
}

void KeyScript::Append(const KeyScriptItem& item) {
  uint8_t head = 0;
  switch (item.Action) {
    case KeyScriptAction::Key:
      head = item.Character != 0 ? kCharacter : kNoCharacter;
      break;
    case KeyScriptAction::CtrlBreak:
      head = kCtrlBreak;
      break;
    case KeyScriptAction::Steps:
      head = kSteps;
      break;
    case KeyScriptAction::Snap:
      head = kSnap;
      break;
    case KeyScriptAction::Text:
      head = kText;
      break;
    case KeyScriptAction::Gif:
    case KeyScriptAction::Csv:
      head = kRecord;
      break;
  }
  int column = item.Column - column_;
  if (item.Line > line_) {
    if (item.Line > line_ + 1) {
      code_ += static_cast<char>(kLines);
      AppendNumber(static_cast<uint64_t>(item.Line - line_ - 1));
    }
    head |= kNextLine;
    column = item.Column;
  }
  line_ = item.Line;
  column_ = item.Column;
  if (column > 0 && column < 16) head |= static_cast<uint8_t>(column << 4);
  code_ += static_cast<char>(head);
  if (column <= 0 || column >= 16) AppendNumber(static_cast<uint64_t>(column));
  switch (head & 7) {
    case kCharacter:
      code_ += static_cast<char>(item.Character);
      break;
    case kNoCharacter:
      code_ += static_cast<char>(item.SecondCode);
      break;
    case kSteps:
      AppendNumber(item.Steps);
      break;
    case kSnap:
    case kText:
      AppendNumber(item.File.size());
      code_ += item.File;
      break;
    case kRecord:
      code_ += static_cast<char>(item.Action == KeyScriptAction::Gif ? 0 : 1);
      AppendNumber(item.Steps);
      AppendNumber(item.File.size());
      code_ += item.File;
      break;
  }
}

uint64_t KeyScript::Reader::Number() {
  uint64_t number = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<uint8_t>((*code_)[offset_++]);
    number |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return number;
  }
}

bool KeyScript::Reader::Next(KeyScriptItem& item) {
  if (offset_ == code_->size()) return false;
  auto head = static_cast<uint8_t>((*code_)[offset_++]);
  if (head == kLines) {
    line_ += static_cast<int>(Number());
    head = static_cast<uint8_t>((*code_)[offset_++]);
  }
  if ((head & kNextLine) != 0) {
    ++line_;
    column_ = 0;
  }
  column_ += (head >> 4) != 0 ? head >> 4 : static_cast<int>(Number());
  item = KeyScriptItem{};
  item.Line = line_;
  item.Column = column_;
  switch (head & 7) {
    case kCharacter:
      item.Character = static_cast<uint8_t>((*code_)[offset_++]);
      break;
    case kNoCharacter:
      item.SecondCode = static_cast<uint8_t>((*code_)[offset_++]);
      break;
    case kCtrlBreak:
      item.Action = KeyScriptAction::CtrlBreak;
      break;
    case kSteps:
      item.Action = KeyScriptAction::Steps;
      item.Steps = Number();
      break;
    case kSnap:
    case kText: {
      item.Action = (head & 7) == kSnap ? KeyScriptAction::Snap : KeyScriptAction::Text;
      const size_t length = Number();
      item.File = code_->substr(offset_, length);
      offset_ += length;
      break;
    }
    case kRecord: {
      item.Action = (*code_)[offset_++] == 0 ? KeyScriptAction::Gif : KeyScriptAction::Csv;
      item.Steps = Number();
      const size_t length = Number();
      item.File = code_->substr(offset_, length);
      offset_ += length;
      break;
    }
  }
  return true;
}

ParsedKeyScript ParseKeyScript(std::string_view script, ScriptStart start) {
  return Parser(script, start).Run();
}

std::string DescribeRecording(const KeyScriptItem& item) {
  return std::string(item.Action == KeyScriptAction::Gif ? "{gif " : "{csv ") + Quoted(item.File) + " " +
         std::to_string(item.Steps) + "}";
}

std::string DescribeKeyScriptError(std::string_view script_name, const KeyScriptError& error) {
  return "key script " + std::string(script_name) + ", line " + std::to_string(error.Line) + ", column " +
         std::to_string(error.Column) + ": " + error.Message;
}

}  // namespace vorti
