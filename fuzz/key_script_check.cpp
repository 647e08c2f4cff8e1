// The key-script parser with any bytes: a refusal says where and why and keeps no items; an accepted script's
// items are well formed, in script order, packed into at most two bytes for each byte of the script, and come
// back the same from the script that writes them out again.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/checks.h"
#include "hosts/headless/key_script.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace vorti::fuzz {
namespace {

struct KeyName {
  uint8_t Code;
  const char* Name;
};

// The keys without a character, by their second code.
constexpr KeyName kNoCharacterKeys[] = {
    {KeyCode::Up, "up"},       {KeyCode::Down, "down"},     {KeyCode::Left, "left"},
    {KeyCode::Right, "right"}, {KeyCode::Home, "home"},     {KeyCode::End, "end"},
    {KeyCode::PageUp, "pgup"}, {KeyCode::PageDown, "pgdn"}, {KeyCode::Insert, "ins"},
    {KeyCode::Delete, "del"},  {KeyCode::F1, "f1"},         {KeyCode::F1 + 1, "f2"},
    {KeyCode::F1 + 2, "f3"},   {KeyCode::F1 + 3, "f4"},     {KeyCode::F1 + 4, "f5"},
    {KeyCode::F1 + 5, "f6"},   {KeyCode::F1 + 6, "f7"},     {KeyCode::F1 + 7, "f8"},
    {KeyCode::F1 + 8, "f9"},   {KeyCode::F1 + 9, "f10"},
};

// A linear search in which null means an unknown code. CheckItem tests for that null, while
// ScriptOf appends the result untested, so ScriptOf must only be given items that CheckItem has
// passed.
const char* NoCharacterKeyName(uint8_t code) {
  for (const KeyName& k : kNoCharacterKeys)
    if (k.Code == code) return k.Name;
  return nullptr;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

void CheckItem(std::string_view script, const KeyScriptItem& item) {
  if (item.Line < 1 || item.Column < 1) Fail(script, "an item without its place in the script");
  switch (item.Action) {
    case KeyScriptAction::Key:
      // Character 0 marks a key known only by its second code, so that code must be in the table;
      // any other character must leave the second code at 0.
      if (item.Character == 0 && !NoCharacterKeyName(item.SecondCode))
        Fail(script, "a key without a character has the unknown code " + std::to_string(item.SecondCode));
      if (item.Character != 0 && item.SecondCode != 0)
        Fail(script, "a key with a character has a second code");
      break;
    case KeyScriptAction::Snap:
    case KeyScriptAction::Text:
      if (item.File.empty() || IsBlank(item.File.front()) || IsBlank(item.File.back()))
        Fail(script, "a snapshot's file name is empty or not trimmed");
      // ScriptOf writes the name bare between braces, with no escape, so the round trip relies on
      // names free of both.
      if (item.File.find_first_of("}\r\n") != std::string::npos)
        Fail(script, "a snapshot's file name holds a brace or a line end");
      break;
    case KeyScriptAction::CtrlBreak:
    case KeyScriptAction::Steps:
      break;
  }
}

// The items written out as a script of their own, a different spelling wherever there is one.
std::string ScriptOf(const std::vector<KeyScriptItem>& items) {
  std::string script;
  for (const KeyScriptItem& item : items) {
    switch (item.Action) {
      case KeyScriptAction::Key:
        // The order of the tests matters: 0 goes first because it has no character to write, and
        // 13 must be caught before the test for codes below 27, which would spell it {ctrl-m}.
        if (item.Character == 0) {
          script += std::string("{") + NoCharacterKeyName(item.SecondCode) + "}";
        } else if (item.Character == '{') {
          script += "{{";
        } else if (item.Character == 13) {
          // Two bytes for one Enter: the parser must read the pair as a single key, or the item
          // counts differ.
          script += "\r\n";
        } else if (item.Character == 27) {
          script += "{ESC}";
        } else if (item.Character < 27) {
          // Codes 1 to 26 except 13 reach this line and map to letters: 3 gives 'a' + 3 - 1 = 'c',
          // so {ctrl-c}.
          script += std::string("{ctrl-") + static_cast<char>('a' + item.Character - 1) + "}";
        } else {
          // Codes below 128 are their own code points; the rest are converted from code page 437,
          // so 0x8A becomes U+00E8 and takes two bytes in UTF-8.
          AppendUtf8(script, item.Character < 128 ? item.Character : Cp437ToUnicode(item.Character));
        }
        break;
      case KeyScriptAction::CtrlBreak:
        script += "{Ctrl-Break}";
        break;
      case KeyScriptAction::Steps:
        // The tab and the trailing blank require the parser to take a tab as separator and to
        // ignore a blank before the brace.
        script += "{steps\t" + std::to_string(item.Steps) + " }";
        break;
      case KeyScriptAction::Snap:
        script += "{snap  " + item.File + "}";
        break;
      case KeyScriptAction::Text:
        script += "{TEXT " + item.File + "\t}";
        break;
    }
  }
  return script;
}

std::vector<KeyScriptItem> Items(const KeyScript& script) {
  std::vector<KeyScriptItem> items;
  KeyScriptItem item;
  for (KeyScript::Reader reader(script); reader.Next(item);) items.push_back(item);
  return items;
}

bool SameItems(const std::vector<KeyScriptItem>& a, const std::vector<KeyScriptItem>& b) {
  // The four-iterator form also fails on different lengths, so a lost or extra item counts. Line
  // and Column are left out because the new spelling moves items: {steps 5} comes back one byte
  // longer.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const KeyScriptItem& x, const KeyScriptItem& y) {
                      return x.Action == y.Action && x.Character == y.Character &&
                             x.SecondCode == y.SecondCode && x.Steps == y.Steps && x.File == y.File;
                    });
}

}  // namespace

void CheckKeyScript(std::span<const uint8_t> bytes) {
  const std::string_view script(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const ParsedKeyScript parsed = ParseKeyScript(script);
  // An upper bound, since a CR LF pair is counted twice: "a", CR, LF, "b" gives 1 + 1 + 1 = 3 for
  // two lines.
  const int lines = 1 + static_cast<int>(std::count(script.begin(), script.end(), '\n') +
                                         std::count(script.begin(), script.end(), '\r'));
  if (parsed.Error) {
    const KeyScriptError& e = *parsed.Error;
    if (!parsed.Script.Empty()) Fail(script, "a refused script kept items");
    if (e.Line < 1 || e.Line > lines || e.Column < 1 || e.Column > static_cast<int>(script.size()) + 1)
      Fail(script, "the fault's place is outside the script");
    if (e.Message.empty()) Fail(script, "a refusal without a message");
    const std::string described = DescribeKeyScriptError("fuzz", e);
    if (described.find(e.Message) == std::string::npos)
      Fail(script, "the description leaves out the message");
    return;
  }
  if (parsed.Script.Bytes() > 2 * script.size())
    Fail(script, "more than two bytes of items a byte of script");
  const std::vector<KeyScriptItem> items = Items(parsed.Script);
  if (items.size() > script.size()) Fail(script, "more items than characters");
  for (size_t i = 0; i < items.size(); ++i) {
    const KeyScriptItem& item = items[i];
    CheckItem(script, item);
    if (item.Line > lines) Fail(script, "an item below the script's last line");
    if (i > 0) {
      const KeyScriptItem& previous = items[i - 1];
      // Columns must strictly increase within a line, so two items cannot share a place; a later
      // line may start again at a smaller column.
      if (item.Line < previous.Line || (item.Line == previous.Line && item.Column <= previous.Column))
        Fail(script, "items out of the script's order");
    }
  }
  const std::string again = ScriptOf(items);
  const ParsedKeyScript reparsed = ParseKeyScript(again);
  if (reparsed.Error) Fail(script, "its items written out again are refused: " + reparsed.Error->Message);
  if (!SameItems(items, Items(reparsed.Script))) Fail(script, "its items written out again give other items");
}

}  // namespace vorti::fuzz
