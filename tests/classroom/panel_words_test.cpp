#include "classroom/panel_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace vorti::classroom {
namespace {

// Each word under a key of its own, in both languages, each its own, the key's name that it mentions in
// both.
TEST(PanelWordsTest, EachWordHasItsKeyAndBothLanguages) {
  std::set<std::string_view> keys;
  for (const PanelWord& word : PanelWords()) {
    SCOPED_TRACE(std::string(word.Key));
    EXPECT_FALSE(word.Key.empty());
    EXPECT_TRUE(keys.insert(word.Key).second) << "a key twice";
    EXPECT_FALSE(word.Italian.empty());
    EXPECT_FALSE(word.English.empty());
    EXPECT_NE(word.Italian, word.English);
    // A panel puts its own blanks and line breaks around a word.
    for (const std::string_view text : {word.Italian, word.English}) {
      if (text.empty()) continue;
      EXPECT_NE(text.front(), ' ') << text;
      EXPECT_NE(text.back(), ' ') << text;
      EXPECT_EQ(text.find('\n'), std::string_view::npos) << text;
    }
    if (!word.KeyName.empty()) {
      EXPECT_NE(word.Italian.find(word.KeyName), std::string_view::npos);
      EXPECT_NE(word.English.find(word.KeyName), std::string_view::npos);
    }
  }
}

TEST(PanelWordsTest, AKeyFindsItsWord) {
  static_assert(PanelWordOf("pause").Italian == "Pausa");
  ASSERT_NE(FindPanelWord("section.presets"), nullptr);
  EXPECT_EQ(FindPanelWord("section.presets")->English, "presets");
  EXPECT_EQ(FindPanelWord("no.such.word"), nullptr);
  EXPECT_EQ(FindPanelWord(""), nullptr);
}

}  // namespace
}  // namespace vorti::classroom
