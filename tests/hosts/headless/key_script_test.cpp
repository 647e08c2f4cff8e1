#include "hosts/headless/key_script.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vorti {

// By name, not as bytes; argument-dependent lookup finds it here, beside the type, not in the unnamed
// namespace.
void PrintTo(KeyScriptAction action, std::ostream* out) {
  constexpr const char* kNames[] = {"Key", "CtrlBreak", "Steps", "Snap", "Text"};
  *out << kNames[static_cast<int>(action)];
}

namespace {

std::vector<KeyScriptItem> Items(const KeyScript& script) {
  std::vector<KeyScriptItem> items;
  KeyScriptItem item;
  for (KeyScript::Reader reader(script); reader.Next(item);) items.push_back(item);
  return items;
}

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
      case KeyScriptAction::Gif:
      case KeyScriptAction::Csv:
        out += (item.Action == KeyScriptAction::Gif ? "gif:" : "csv:") + item.File + ":" +
               std::to_string(item.Steps);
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
      // The number is the last word: the file name may have blanks, and even end in a number.
      {"x{gif a b.gif 3}{csv  t.csv\t2 }{steps 3}{GIF 7 2}{Csv c.csv 18446744073709551615}{steps 2}"
       "{steps 18446744073709551615}",
       "x gif:a b.gif:3 csv:t.csv:2 steps:3 gif:7:2 csv:c.csv:18446744073709551615 steps:2 "
       "steps:18446744073709551615"},
      // One file again once the recording before has all its steps.
      {"x{gif x 1}{steps 1}{csv x 1}{steps 1}", "x gif:x:1 steps:1 csv:x:1 steps:1"},
      // Snapshots and further recordings between the steps that a recording takes; a key once it has them.
      {"x{gif a.gif 3}{steps 1}{snap s.png}{csv c.csv 2}{steps 2}{gif b.gif 1}{steps 5}y",
       "x gif:a.gif:3 steps:1 snap:s.png csv:c.csv:2 steps:2 gif:b.gif:1 steps:5 y"},
      // A byte order mark, as some editors write at the start of a UTF-8 file, is no key.
      {"\xEF\xBB\xBF"
       "2\n{esc}",
       "2 #13 #27"},
      {"\xEF\xBB\xBF", ""},
  };
  for (const ScriptCase& c : cases) {
    const ParsedKeyScript parsed = ParseKeyScript(c.Script);
    ASSERT_FALSE(parsed.Error) << c.Script << ": " << parsed.Error->Message;
    EXPECT_EQ(Show(Items(parsed.Script)), c.Items) << c.Script;
  }
}

TEST(KeyScriptTest, ItemsKnowWhereTheyStand) {
  const ParsedKeyScript parsed = ParseKeyScript(
      "\xEF\xBB\xBF"
      "a°\n{steps 2}\r\nx{snap s.png}");
  ASSERT_FALSE(parsed.Error);
  const std::vector<KeyScriptItem> items = Items(parsed.Script);
  ASSERT_EQ(Show(items), "a #248 #13 steps:2 #13 x snap:s.png");
  const std::pair<int, int> where[] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 11}, {3, 1}, {3, 2}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Line, where[i].first) << i;
    EXPECT_EQ(items[i].Column, where[i].second) << i;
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
      {"{foo}", 1, 1, "unknown name \"{foo}\""},
      {"ab{}", 1, 3, "unknown name \"{}\""},
      {"{ esc}", 1, 1, "unknown name \"{ esc}\""},
      {"{f0}", 1, 1, "unknown name \"{f0}\""},
      {"{f11}", 1, 1, "unknown name \"{f11}\""},
      {"{f01}", 1, 1, "unknown name \"{f01}\""},
      {"{ctrl-1}", 1, 1, "unknown name \"{ctrl-1}\""},
      {"{ctrl-}", 1, 1, "unknown name \"{ctrl-}\""},
      {"ab\n  {esc", 2, 3, "unclosed \"{\""},
      {"{esc\n}", 1, 1, "unclosed \"{\""},
      {"x{{{", 1, 4, "unclosed \"{\""},
      {"{steps}", 1, 1, "{steps} needs a number"},
      {"\n{steps -1}", 2, 1, "bad number of steps \"-1\" in \"{steps -1}\""},
      {"{steps +1}", 1, 1, "bad number of steps"},
      {"{steps 1x}", 1, 1, "bad number of steps"},
      {"{steps 1 2}", 1, 1, "bad number of steps"},
      {"{steps 18446744073709551616}", 1, 1, "too many steps"},
      {"{snap}", 1, 1, "{snap} needs a file name"},
      {"{text   }", 1, 1, "{text} needs a file name"},
      {"{esc 2}", 1, 1, "{esc} takes no argument"},
      {"{ctrl-break now}", 1, 1, "{ctrl-break} takes no argument"},
      {"x€", 1, 2, "\"\\xE2\\x82\\xAC\" (U+20AC) has no key"},
      {"☺", 1, 1, "(U+263A) has no key"},
      {"°\xff", 1, 2, "invalid UTF-8 (byte 0xFF)"},
      {"ab\xc3", 1, 3, "invalid UTF-8 (byte 0xC3)"},
      {"\xc3(", 1, 1, "invalid UTF-8"},
      {"\xc0\xaf", 1, 1, "invalid UTF-8"},          // an overlong "/"
      {"\xed\xa0\x80", 1, 1, "invalid UTF-8"},      // a surrogate
      {"\xf4\x90\x80\x80", 1, 1, "invalid UTF-8"},  // above U+10FFFF
      {"{snap \xff.png}", 1, 7, "invalid UTF-8"},
      {std::string("a\0b", 3), 1, 2, "a NUL character is not a key"},
      {"\r\n\r°°{bad}", 3, 3, "unknown name \"{bad}\""},
      {"\xEF\xBB\xBF{bad}", 1, 1, "unknown name \"{bad}\""},
      {"a\xEF\xBB\xBF", 1, 2, "(U+FEFF) has no key"},  // only the first character can be the mark
      {"\xEF\xBB", 1, 1, "invalid UTF-8 (byte 0xEF)"},
      {"x{gif}", 1, 2, "{gif} needs a file name and a number of steps: {gif FILE N}"},
      {"x{csv a.csv}", 1, 2, "{csv} needs a file name and a number of steps"},
      {"x{gif 100}", 1, 2, "{gif} needs a file name"},
      {"x{gif a.gif 0}", 1, 2, "bad number of steps \"0\" in \"{gif a.gif 0}\" (a whole number from 1)"},
      {"x{csv a.csv -3}", 1, 2, "bad number of steps \"-3\""},
      {"x{gif a.gif 2x}", 1, 2, "bad number of steps \"2x\""},
      {"x{gif a.gif 18446744073709551616}", 1, 2, "too many steps"},
      // What the script holds comes back quoted safely: no byte for the terminal, and short.
      {"{\x1b[2J\a}", 1, 1, "unknown name \"{\\x1B[2J\\x07}\""},
      {"{steps 1\x1b}", 1, 1, "bad number of steps \"1\\x1B\" in \"{steps 1\\x1B}\""},
      {"{" + std::string(100000, 'k') + "}", 1, 1, "unknown name \"{" + std::string(39, 'k') + "...\""},
      // What cannot run: before the first key the program shows its title screen, and a key (or a
      // Ctrl-Break) ends the animation before the steps are all there.
      {"{snap t.png}{gif a.gif 2}{steps 2}x", 1, 13,
       "{gif} records the animation, and none runs before the first key"},
      {"{ctrl-break}{csv a.csv 1}{steps 1}x", 1, 13, "{csv} records the animation, and none runs before"},
      {"x\n{gif a.gif 3}{steps 2}\ny", 2, 1,
       "{gif \"a.gif\" 3} records the next 3 steps, but only 2 follow it (with {steps N}) before the next "
       "key, "
       "at "
       "line 2, column 23"},
      {"x{gif a.gif 3}{steps 2}{ctrl-break}{steps 1}", 1, 2, "but only 2 follow it"},
      {"x{gif \x1b.gif 3}", 1, 2, "{gif \"\\x1B.gif\" 3} records the next 3 steps, but only 0"},
      {"x{csv c.csv 2}{steps 1}{snap s.png}", 1, 2,
       "{csv \"c.csv\" 2} records the next 2 steps, but only 1 follow it (with {steps N}) before the script "
       "ends"},
      {"x{gif a.gif 1}{steps 1}{gif b.gif 2}y{steps 2}", 1, 24,
       "{gif \"b.gif\" 2} records the next 2 steps, but only 0"},
      // Two recordings at once into one file: the one would replace the other.
      {"x{gif x 3}{csv x 3}{steps 3}", 1, 11,
       "{csv \"x\" 3} records into \"x\" while the {gif \"x\" 3} at line 1, column 2 does: the one would "
       "replace the other"},
      {"x{gif out/x.gif 2}{steps 1}{csv ./out/../out//x.gif 1}{steps 1}", 1, 28,
       "while the {gif \"out/x.gif\" 2} at line 1, column 2 does"},
  };
  for (const MalformedCase& c : cases) {
    const ParsedKeyScript parsed = ParseKeyScript(c.Script);
    ASSERT_TRUE(parsed.Error) << c.Script;
    EXPECT_EQ(parsed.Error->Line, c.Line) << c.Script;
    EXPECT_EQ(parsed.Error->Column, c.Column) << c.Script;
    EXPECT_NE(parsed.Error->Message.find(c.Message), std::string::npos)
        << c.Script << ": " << parsed.Error->Message;
    EXPECT_TRUE(parsed.Script.Empty()) << c.Script;
  }
}

// A file is one by whatever name it is reached: relative or absolute, or through a link to its folder.
TEST(KeyScriptTest, TwoRecordingsAtOnceIntoOneFileAreRefusedByAnyOfItsNames) {
  char folder[] = "/tmp/key_script_test.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = folder;
  std::filesystem::create_directory(root + "/real");
  std::filesystem::create_directory_symlink("real", root + "/link");
  const std::string here = std::filesystem::current_path().string();
  const std::pair<std::string, std::string> same[] = {
      {"x.csv", here + "/x.csv"},
      {root + "/real/x.csv", root + "/link/x.csv"},
      {root + "/real/x.csv", root + "/link/../real/./x.csv"},
  };
  for (const auto& [one, other] : same) {
    const ParsedKeyScript parsed = ParseKeyScript("x{gif " + one + " 1}{csv " + other + " 1}{steps 1}");
    ASSERT_TRUE(parsed.Error) << one << " " << other;
    EXPECT_NE(parsed.Error->Message.find("the one would replace the other"), std::string::npos)
        << parsed.Error->Message;
  }
  EXPECT_FALSE(ParseKeyScript("x{gif " + root + "/real/x.csv 1}{csv " + root + "/x.csv 1}{steps 1}").Error);
  std::filesystem::remove_all(root);
}

// Each recording under way holds its frames or rows until they are written: so many and no more at once.
TEST(KeyScriptTest, AtMost64RecordingsRunAtOnce) {
  for (int count : {64, 65}) {
    std::string script = "x";
    int last_column = 0;
    for (int i = 1; i <= count; ++i) {
      last_column = static_cast<int>(script.size()) + 1;
      script += "{gif " + std::to_string(i) + ".gif 2}";
    }
    script += "{steps 2}{gif again.gif 1}{steps 1}";
    const ParsedKeyScript parsed = ParseKeyScript(script);
    if (count == 64) {
      EXPECT_FALSE(parsed.Error) << parsed.Error->Message;
      continue;
    }
    ASSERT_TRUE(parsed.Error);
    EXPECT_EQ(parsed.Error->Column, last_column);
    EXPECT_EQ(parsed.Error->Message,
              "{gif \"65.gif\" 2} would make 65 recordings at once: at most 64 may run at once");
  }
}

TEST(KeyScriptTest, PackedItemsComeBackAsTheyWereAdded) {
  auto at = [](KeyScriptItem item, int line, int column) {
    item.Line = line;
    item.Column = column;
    return item;
  };
  KeyScriptItem key;
  key.Character = 'a';
  KeyScriptItem up;
  up.SecondCode = 72;
  KeyScriptItem steps;
  steps.Action = KeyScriptAction::Steps;
  steps.Steps = UINT64_MAX;
  KeyScriptItem snap;
  snap.Action = KeyScriptAction::Snap;
  snap.File = std::string(300, 's');
  KeyScriptItem text;
  text.Action = KeyScriptAction::Text;
  text.File = "t.txt";
  KeyScriptItem ctrl_break;
  ctrl_break.Action = KeyScriptAction::CtrlBreak;
  KeyScriptItem gif;
  gif.Action = KeyScriptAction::Gif;
  gif.Steps = 1u << 20;
  gif.File = "a b.gif";
  KeyScriptItem csv;
  csv.Action = KeyScriptAction::Csv;
  csv.Steps = 1;
  csv.File = std::string(200, 'c');
  // Steps of a column and of 15 columns fit the head byte; longer ones, fresh lines and skipped lines do not.
  const std::vector<KeyScriptItem> items = {
      at(key, 1, 1),
      at(up, 1, 2),
      at(steps, 1, 17),
      at(snap, 1, 5000),
      at(key, 2, 1),
      at(text, 2, 16),
      at(key, 9, 300),
      at(ctrl_break, 1000000, 1),
      at(key, 1000000, 2000000),
      at(gif, 1000000, 2000001),
      at(csv, 1000001, 3),
  };
  KeyScript script;
  for (const KeyScriptItem& item : items) script.Append(item);
  const std::vector<KeyScriptItem> back = Items(script);
  ASSERT_EQ(back.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(back[i].Action, items[i].Action) << i;
    EXPECT_EQ(back[i].Character, items[i].Character) << i;
    EXPECT_EQ(back[i].SecondCode, items[i].SecondCode) << i;
    EXPECT_EQ(back[i].Steps, items[i].Steps) << i;
    EXPECT_EQ(back[i].File, items[i].File) << i;
    EXPECT_EQ(back[i].Line, items[i].Line) << i;
    EXPECT_EQ(back[i].Column, items[i].Column) << i;
  }
  // A key on the same line or the next, the usual case, takes two bytes.
  KeyScript keys;
  for (int i = 0; i < 1000; ++i) keys.Append(at(key, 1 + i / 100, 1 + i % 100));
  EXPECT_EQ(keys.Bytes(), 2000u);
}

TEST(KeyScriptTest, ErrorNamesTheScriptAndThePlace) {
  EXPECT_EQ(DescribeKeyScriptError("demo.keys", {2, 7, "unknown name {foo}"}),
            "key script demo.keys, line 2, column 7: unknown name {foo}");
}

}  // namespace
}  // namespace vorti
