#include "hosts/web/key_translation.h"

#include <optional>

#include "hosts/common/utf8.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace vorti {
namespace {

struct NamedKey {
  std::string_view Name;
  uint8_t Character;   // 0: a key without a character
  uint8_t SecondCode;  // of a key without a character
};
// The keypad with Num Lock off reports these names too, as the PC's keypad moved the cursor then. Tab is
// the page's: it moves the focus, and a keyboard's user leaves the screen with it.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", KeyCharacter::Enter, 0},  {"Backspace", KeyCharacter::Backspace, 0},
    {"Escape", KeyCharacter::Esc, 0},   {"ArrowUp", 0, KeyCode::Up},
    {"ArrowDown", 0, KeyCode::Down},    {"ArrowLeft", 0, KeyCode::Left},
    {"ArrowRight", 0, KeyCode::Right},  {"Home", 0, KeyCode::Home},
    {"End", 0, KeyCode::End},           {"PageUp", 0, KeyCode::PageUp},
    {"PageDown", 0, KeyCode::PageDown}, {"Insert", 0, KeyCode::Insert},
    {"Delete", 0, KeyCode::Delete},
};

// The one character that text is, if it is one well-formed UTF-8 character; named keys ("Enter") are none.
std::optional<char32_t> SingleCharacter(std::string_view text) {
  const Utf8Decoded decoded = DecodeUtf8(text);
  if (decoded.Result != Utf8Result::Character || decoded.Length != text.size()) return std::nullopt;
  return decoded.Code;
}

MachineKey Character(uint8_t byte) {
  MachineKey key;
  key.Bytes[0] = byte;
  key.Count = 1;
  return key;
}

MachineKey WithoutCharacter(uint8_t second_code) {
  MachineKey key;
  key.Bytes = {0, second_code};
  key.Count = 2;
  return key;
}

MachineKey Break() {
  MachineKey key;
  key.CtrlBreak = true;
  return key;
}

}  // namespace

MachineKey TranslateKeyDown(const PageKey& key) {
  if (key.Meta) return {};
  const std::optional<char32_t> c = SingleCharacter(key.Key);
  const bool letter = c && ((*c >= U'a' && *c <= U'z') || (*c >= U'A' && *c <= U'Z'));

  if (key.Ctrl && !key.Alt) {
    // Ctrl-Break comes as "Cancel" on some systems, as "Pause" on others.
    if (key.Key == "Pause" || key.Key == "Cancel" || (c && (*c == U'c' || *c == U'C'))) return Break();
    if (letter) return Character(KeyCharacter::Ctrl(static_cast<char>(*c)));
  }
  if (c) {
    // Ctrl with any other character is the browser's (zoom with Ctrl and + or -).
    if (key.Ctrl && !key.Alt) return {};
    if (key.Alt && !key.Ctrl && *c < 0x80 && (letter || (*c >= U'0' && *c <= U'9'))) return {};
    if (const std::optional<uint8_t> byte = PrintableCp437(*c)) return Character(*byte);
    return {};
  }
  for (const NamedKey& named : kNamedKeys) {
    if (named.Name != key.Key) continue;
    return named.Character != 0 ? Character(named.Character) : WithoutCharacter(named.SecondCode);
  }
  if (key.Key.size() >= 2 && key.Key.size() <= 3 && key.Key[0] == 'F') {
    const std::string_view digits = key.Key.substr(1);
    int n = 0;
    for (const char d : digits) {
      if (d < '0' || d > '9') return {};
      n = n * 10 + (d - '0');
    }
    if (n >= 1 && n <= 10) return WithoutCharacter(static_cast<uint8_t>(KeyCode::F1 + n - 1));
  }
  return {};
}

}  // namespace vorti
