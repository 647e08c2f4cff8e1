#include "hosts/headless/key_script.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "hosts/common/utf8.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace vorti {
namespace {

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

// One decoded character of the script and where it stands.
struct ScriptChar {
  char32_t Code;
  size_t Offset;  // of its first byte
  int Line;
  int Column;
};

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

class Parser {
 public:
  explicit Parser(std::string_view script) : script_(script) {}

  ParsedKeyScript Run() {
    ParsedKeyScript result;
    if (!Decode()) {
      result.Error = std::move(error_);
      return result;
    }
    for (size_t i = 0; i < chars_.size();) {
      const ScriptChar& c = chars_[i];
      if (c.Code == '{' && i + 1 < chars_.size() && chars_[i + 1].Code == '{') {
        items_.push_back(Key(c, '{'));
        i += 2;
      } else if (c.Code == '{') {
        if (!Brace(i)) break;
      } else {
        if (!Character(i)) break;
      }
    }
    if (error_) {
      result.Error = std::move(error_);
    } else {
      result.Items = std::move(items_);
    }
    return result;
  }

 private:
  bool Fail(const ScriptChar& at, std::string message) {
    error_ = KeyScriptError{at.Line, at.Column, std::move(message)};
    return false;
  }

  static KeyScriptItem Key(const ScriptChar& at, uint8_t character) {
    KeyScriptItem item;
    item.Character = character;
    item.Line = at.Line;
    item.Column = at.Column;
    return item;
  }

  // Splits the script into characters with their lines and columns.
  bool Decode() {
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < script_.size();) {
      const Utf8Decoded decoded = DecodeUtf8(script_.substr(i));
      if (decoded.Result != Utf8Result::Character) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(script_[i])));
        return Fail({0, i, line, column}, std::string("invalid UTF-8 (byte ") + byte + ")");
      }
      const char32_t code = decoded.Code;
      chars_.push_back({code, i, line, column});
      i += decoded.Length;
      const bool crlf = code == '\r' && i < script_.size() && script_[i] == '\n';
      if (IsLineEnd(code) && !crlf) {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return true;
  }

  bool Character(size_t& i) {
    const ScriptChar& c = chars_[i++];
    if (c.Code == '\r' && i < chars_.size() && chars_[i].Code == '\n') return true;  // the LF is the Enter
    if (IsLineEnd(c.Code)) {
      items_.push_back(Key(c, KeyCharacter::Enter));
      return true;
    }
    // A 0 in the keyboard queue announces a key without a character.
    if (c.Code == 0) return Fail(c, "a NUL character is not a key");
    std::optional<uint8_t> byte = UnicodeToCp437(c.Code);
    if (!byte) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.Code));
      std::string shown;
      AppendUtf8(shown, c.Code);
      return Fail(c, "\"" + shown + "\" (" + code + ") has no key: it is not in code page 437");
    }
    items_.push_back(Key(c, *byte));
    return true;
  }

  // "{name}" or "{name argument}" at chars_[i]; i moves past the closing brace.
  bool Brace(size_t& i) {
    const ScriptChar& open = chars_[i];
    size_t close = i + 1;
    while (close < chars_.size() && chars_[close].Code != '}' && !IsLineEnd(chars_[close].Code)) ++close;
    if (close == chars_.size() || chars_[close].Code != '}')
      return Fail(open, "unclosed \"{\" (a brace closes on its own line; a \"{\" itself is written \"{{\")");
    const std::string_view inside = script_.substr(open.Offset + 1, chars_[close].Offset - open.Offset - 1);
    const std::string_view whole = script_.substr(open.Offset, chars_[close].Offset - open.Offset + 1);
    i = close + 1;

    size_t name_end = 0;
    while (name_end < inside.size() && !IsBlank(inside[name_end])) ++name_end;
    const std::string name = Lowercase(inside.substr(0, name_end));
    std::string_view argument = inside.substr(name_end);
    while (!argument.empty() && IsBlank(argument.front())) argument.remove_prefix(1);
    while (!argument.empty() && IsBlank(argument.back())) argument.remove_suffix(1);

    KeyScriptItem item;
    item.Line = open.Line;
    item.Column = open.Column;
    if (name == "steps") {
      if (argument.empty()) return Fail(open, "{steps} needs a number: {steps N}");
      uint64_t steps = 0;
      auto [stop, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), steps);
      if (ec == std::errc::result_out_of_range) return Fail(open, "too many steps in " + std::string(whole));
      if (ec != std::errc() || stop != argument.data() + argument.size())
        return Fail(open, "bad number of steps \"" + std::string(argument) + "\" in " + std::string(whole) +
                              " (a whole number from 0)");
      item.Action = KeyScriptAction::Steps;
      item.Steps = steps;
    } else if (name == "snap" || name == "text") {
      if (argument.empty()) return Fail(open, "{" + name + "} needs a file name: {" + name + " FILE}");
      item.Action = name == "snap" ? KeyScriptAction::Snap : KeyScriptAction::Text;
      item.File = std::string(argument);
    } else {
      std::optional<KeyScriptItem> key = NamedKeyItem(name);
      if (!key)
        return Fail(open, "unknown name " + std::string(whole) + " (a \"{\" itself is written \"{{\")");
      if (!argument.empty()) return Fail(open, "{" + name + "} takes no argument");
      key->Line = open.Line;
      key->Column = open.Column;
      item = *key;
    }
    items_.push_back(std::move(item));
    return true;
  }

  std::string_view script_;
  std::vector<ScriptChar> chars_;
  std::vector<KeyScriptItem> items_;
  std::optional<KeyScriptError> error_;
};

}  // namespace

ParsedKeyScript ParseKeyScript(std::string_view script) {
  return Parser(script).Run();
}

std::string DescribeKeyScriptError(std::string_view script_name, const KeyScriptError& error) {
  return "key script " + std::string(script_name) + ", line " + std::to_string(error.Line) + ", column " +
         std::to_string(error.Column) + ": " + error.Message;
}

}  // namespace vorti
