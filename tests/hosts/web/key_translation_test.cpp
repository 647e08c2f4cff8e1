// The page's keys as the machine gets them: one table of keydowns, each with the bytes it queues, a
// Ctrl-Break, or nothing (the key stays the browser's).
#include "hosts/web/key_translation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vorti {
namespace {

constexpr int kBreak = -1;  // as the expected bytes' only element: a Ctrl-Break

struct KeyCase {
  const char* Key;
  bool Ctrl;
  bool Alt;
  bool Meta;
  std::vector<int> Expected;  // empty: not taken
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << (c.Meta ? "Meta+" : "") << (c.Ctrl ? "Ctrl+" : "") << (c.Alt ? "Alt+" : "") << '"' << c.Key
             << '"';
}

class KeyTranslationTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslationTest, QueuesTheKeysOfThePc) {
  const KeyCase& c = GetParam();
  const MachineKey key = TranslateKeyDown({c.Key, c.Ctrl, c.Alt, c.Meta});
  std::vector<int> got;
  if (key.CtrlBreak) got.push_back(kBreak);
  for (int i = 0; i < key.Count; ++i) got.push_back(key.Bytes[i]);
  EXPECT_EQ(got, c.Expected);
  EXPECT_EQ(key.Taken(), !c.Expected.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslationTest,
    ::testing::Values(
        // Characters, in code page 437.
        KeyCase{"a", false, false, false, {'a'}}, KeyCase{"Z", false, false, false, {'Z'}},
        KeyCase{" ", false, false, false, {' '}}, KeyCase{"-", false, false, false, {'-'}},
        KeyCase{"\u00B0", false, false, false, {248}}, KeyCase{"\u00E9", false, false, false, {130}},
        KeyCase{"\u20AC", false, false, false, {}},  // code page 437 has no euro sign
        // Code page 437 shows the control range as symbols: typed, they must not pass for control keys.
        KeyCase{"\u2665", false, false, false, {}}, KeyCase{"\u2302", false, false, false, {}},
        // Keys with a control code, with or without Ctrl.
        KeyCase{"Enter", false, false, false, {13}}, KeyCase{"Enter", true, false, false, {13}},
        KeyCase{"Backspace", false, false, false, {8}}, KeyCase{"Escape", false, false, false, {27}},
        // Tab and Shift+Tab move the page's focus, out of the screen too: never a key of the program.
        KeyCase{"Tab", false, false, false, {}},
        // Keys without a character (the keypad with Num Lock off has the same names).
        KeyCase{"ArrowUp", false, false, false, {0, 72}}, KeyCase{"ArrowLeft", false, false, false, {0, 75}},
        KeyCase{"PageDown", false, false, false, {0, 81}}, KeyCase{"Delete", false, false, false, {0, 83}},
        KeyCase{"F1", false, false, false, {0, 59}}, KeyCase{"F10", false, false, false, {0, 68}},
        KeyCase{"F11", false, false, false, {}}, KeyCase{"F0", false, false, false, {}},
        // Ctrl-letters, and Ctrl-Break from Ctrl-C or Ctrl-Pause.
        KeyCase{"a", true, false, false, {1}}, KeyCase{"Z", true, false, false, {26}},
        KeyCase{"c", true, false, false, {kBreak}}, KeyCase{"C", true, false, false, {kBreak}},
        KeyCase{"Pause", true, false, false, {kBreak}}, KeyCase{"Cancel", true, false, false, {kBreak}},
        KeyCase{"Pause", false, false, false, {}},
        // The browser's own: zoom, menus, Command shortcuts, keys that are no key of the PC.
        KeyCase{"+", true, false, false, {}}, KeyCase{"d", false, true, false, {}},
        KeyCase{"7", false, true, false, {}}, KeyCase{"c", false, false, true, {}},
        KeyCase{"Dead", false, false, false, {}}, KeyCase{"Shift", false, false, false, {}},
        KeyCase{"Unidentified", false, false, false, {}},
        // AltGr (Ctrl with Alt) and Alt with a character outside ASCII (macOS's Option) type.
        KeyCase{"@", true, true, false, {'@'}}, KeyCase{"\u00B5", false, true, false, {230}},
        // Not one well-formed character.
        KeyCase{"\xC3", false, false, false, {}}, KeyCase{"\xC3\x28", false, false, false, {}},
        KeyCase{"ab", false, false, false, {}}, KeyCase{"", false, false, false, {}}));

}  // namespace
}  // namespace vorti
