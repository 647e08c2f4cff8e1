#include "hosts/headless/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorti {
namespace {

// One word per item: a printable key as itself, another key as #byte, a key without a character as 0:code.
std::string Show(const std::vector<KeyScriptItem>& items) {
  std::string out;
  for (const KeyScriptItem& item : items) {
    if (!out.empty()) out += ' ';
    switch (item.Action) {
      case KeyScriptAction::Key:
        if (item.Character == 0)
          out += "0:" + std::to_string(item.SecondCode);
        else if (item.Character > 32 && item.Character < 127)
          out += static_cast<char>(item.Character);
        else
          out += "#" + std::to_string(item.Character);
        break;
      case KeyScriptAction::CtrlBreak:
        out += "break";
        break;
      case KeyScriptAction::Steps:
        out += "steps:" + std::to_string(item.Steps);
        break;
      case KeyScriptAction::Snap:
        out += "snap:" + item.File;
        break;
      case KeyScriptAction::Text:
        out += "text:" + item.File;
        break;
    }
  }
  return out;
}

struct ScriptCase {
  std::string Script;
  std::string Items;
};

TEST(KeyScriptTest, ScriptsGiveTheirItems) {
  const ScriptCase cases[] = {
      {"", ""},
      {"ab 1", "a b #32 1"},
      {"a\nb\r\nc\rd", "a #13 b #13 c #13 d"},
      {"\r\n\r\n", "#13 #13"},
      {"\t\x7f", "#9 #127"},
      {"°àè█ÿ\xc2\xa0", "#248 #133 #138 #219 #152 #255"},
      {"{enter}{esc}{bs}{tab}", "#13 #27 #8 #9"},
      {"{ctrl-a}{ctrl-s}{ctrl-z}{Ctrl-D}", "#1 #19 #26 #4"},
      {"{up}{down}{left}{right}{home}{end}{pgup}{pgdn}{ins}{del}",
       "0:72 0:80 0:75 0:77 0:71 0:79 0:73 0:81 0:82 0:83"},
      {"{f1}{f2}{f9}{f10}{F5}", "0:59 0:60 0:67 0:68 0:63"},
      {"x{ctrl-break}y", "x break y"},
      {"{{}{{{{}}", "{ } { { } }"},
      {"{steps 400}{steps 0}{STEPS\t 7 }{steps 18446744073709551615}",
       "steps:400 steps:0 steps:7 steps:18446744073709551615"},
      {"{snap out/a b.png}{text  t.txt }{snap ü.png}{Snap X.PNG}",
       "snap:out/a b.png text:t.txt snap:ü.png snap:X.PNG"},
  };
  for (const ScriptCase& c : cases) {
    const ParsedKeyScript parsed = ParseKeyScript(c.Script);
    ASSERT_FALSE(parsed.Error) << c.Script << ": " << parsed.Error->Message;
    EXPECT_EQ(Show(parsed.Items), c.Items) << c.Script;
  }
}

TEST(KeyScriptTest, ItemsKnowWhereTheyStand) {
  const ParsedKeyScript parsed = ParseKeyScript("a°\n{steps 2}\r\nx{snap s.png}");
  ASSERT_FALSE(parsed.Error);
  ASSERT_EQ(Show(parsed.Items), "a #248 #13 steps:2 #13 x snap:s.png");
  const std::pair<int, int> where[] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 11}, {3, 1}, {3, 2}};
  for (size_t i = 0; i < parsed.Items.size(); ++i) {
    EXPECT_EQ(parsed.Items[i].Line, where[i].first) << i;
    EXPECT_EQ(parsed.Items[i].Column, where[i].second) << i;
  }
}

struct MalformedCase {
  std::string Script;
  int Line;
  int Column;
  std::string Message;  // a part of it
};

TEST(KeyScriptTest, MalformedScriptsAreRefusedWithThePlace) {
  const MalformedCase cases[] = {
      {"{foo}", 1, 1, "unknown name {foo}"},
      {"ab{}", 1, 3, "unknown name {}"},
      {"{ esc}", 1, 1, "unknown name { esc}"},
      {"{f0}", 1, 1, "unknown name {f0}"},
      {"{f11}", 1, 1, "unknown name {f11}"},
      {"{f01}", 1, 1, "unknown name {f01}"},
      {"{ctrl-1}", 1, 1, "unknown name {ctrl-1}"},
      {"{ctrl-}", 1, 1, "unknown name {ctrl-}"},
      {"ab\n  {esc", 2, 3, "unclosed \"{\""},
      {"{esc\n}", 1, 1, "unclosed \"{\""},
      {"x{{{", 1, 4, "unclosed \"{\""},
      {"{steps}", 1, 1, "{steps} needs a number"},
      {"\n{steps -1}", 2, 1, "bad number of steps \"-1\" in {steps -1}"},
      {"{steps +1}", 1, 1, "bad number of steps"},
      {"{steps 1x}", 1, 1, "bad number of steps"},
      {"{steps 1 2}", 1, 1, "bad number of steps"},
      {"{steps 18446744073709551616}", 1, 1, "too many steps"},
      {"{snap}", 1, 1, "{snap} needs a file name"},
      {"{text   }", 1, 1, "{text} needs a file name"},
      {"{esc 2}", 1, 1, "{esc} takes no argument"},
      {"{ctrl-break now}", 1, 1, "{ctrl-break} takes no argument"},
      {"x€", 1, 2, "\"€\" (U+20AC) has no key"},
      {"☺", 1, 1, "(U+263A) has no key"},
      {"°\xff", 1, 2, "invalid UTF-8 (byte 0xFF)"},
      {"ab\xc3", 1, 3, "invalid UTF-8 (byte 0xC3)"},
      {"\xc3(", 1, 1, "invalid UTF-8"},
      {"\xc0\xaf", 1, 1, "invalid UTF-8"},          // an overlong "/"
      {"\xed\xa0\x80", 1, 1, "invalid UTF-8"},      // a surrogate
      {"\xf4\x90\x80\x80", 1, 1, "invalid UTF-8"},  // above U+10FFFF
      {"{snap \xff.png}", 1, 7, "invalid UTF-8"},
      {std::string("a\0b", 3), 1, 2, "a NUL character is not a key"},
      {"\r\n\r°°{bad}", 3, 3, "unknown name {bad}"},
  };
  for (const MalformedCase& c : cases) {
    const ParsedKeyScript parsed = ParseKeyScript(c.Script);
    ASSERT_TRUE(parsed.Error) << c.Script;
    EXPECT_EQ(parsed.Error->Line, c.Line) << c.Script;
    EXPECT_EQ(parsed.Error->Column, c.Column) << c.Script;
    EXPECT_NE(parsed.Error->Message.find(c.Message), std::string::npos)
        << c.Script << ": " << parsed.Error->Message;
    EXPECT_TRUE(parsed.Items.empty()) << c.Script;
  }
}

TEST(KeyScriptTest, ErrorNamesTheScriptAndThePlace) {
  EXPECT_EQ(DescribeKeyScriptError("demo.keys", {2, 7, "unknown name {foo}"}),
            "key script demo.keys, line 2, column 7: unknown name {foo}");
}

}  // namespace
}  // namespace vorti
