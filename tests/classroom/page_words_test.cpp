#include "classroom/page_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "classroom/panel_words.h"

namespace vorti::classroom {
namespace {

// HTML's text back to the text, for the character references that HtmlText writes.
std::string Unescaped(std::string html) {
  for (const auto& [reference, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (size_t at = 0; (at = html.find(reference, at)) != std::string::npos; at += 1)
      html.replace(at, std::string_view(reference).size(), c);
  return html;
}

TEST(PageWordsTest, HtmlTextEscapesWhatHtmlReads) {
  const struct {
    std::string_view Text, Html;
  } kCases[] = {
      {"", ""},
      {"Velocità del rotore n = (1 − s) n_s", "Velocità del rotore n = (1 − s) n_s"},
      {"the previous coil's", "the previous coil's"},  // attributes are in double quotes
      {"H < 2 & H > 1", "H &lt; 2 &amp; H &gt; 1"},
      {"<kbd>ESC</kbd>", "&lt;kbd&gt;ESC&lt;/kbd&gt;"},
      {"\"x\"", "&quot;x&quot;"},
      {"&amp;", "&amp;amp;"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(HtmlText(c.Text), c.Html) << c.Text;
    EXPECT_EQ(Unescaped(HtmlText(c.Text)), c.Text);
  }
}

// Every word of the table as the page has it: HTML's text, its key's name marked, that reads back as the
// word.
TEST(PageWordsTest, EveryWordGoesIntoThePageAsText) {
  for (const PanelWord& word : PanelWords()) {
    for (const auto& [language, text] : {std::pair{"it", word.Italian}, {"en", word.English}}) {
      const FilledPage page = FillPage("<p>{{" + std::string(word.Key) + ":" + language + "}}</p>");
      ASSERT_TRUE(page.Ok()) << page.Error;
      std::string html = page.Html.substr(3, page.Html.size() - 7);
      if (!word.KeyName.empty()) {
        const std::string marked = "<kbd>" + HtmlText(word.KeyName) + "</kbd>";
        EXPECT_NE(html.find(marked), std::string::npos) << html;
        for (size_t at = 0; (at = html.find(marked, at)) != std::string::npos;)
          html.replace(at, marked.size(), word.KeyName);
      }
      EXPECT_EQ(html.find_first_of("<>\""), std::string::npos) << html;
      EXPECT_EQ(Unescaped(html), text);
    }
  }
}

TEST(PageWordsTest, PlaceholdersAreFilledInTheirLanguage) {
  const FilledPage page = FillPage(
      "<h2>{{section.presets:it}} <span lang=\"en\">({{section.presets:en}})</span></h2>\n"
      "<li>{{hint.stop_end:en}}</li>{ not one }");
  ASSERT_TRUE(page.Ok()) << page.Error;
  EXPECT_EQ(
      page.Html,
      "<h2>Esempi <span lang=\"en\">(presets)</span></h2>\n"
      "<li>Any key stops the field; to end, press <kbd>ESC</kbd> while the field turns</li>{ not one }");
  EXPECT_EQ(FillPage("no placeholder\n").Html, "no placeholder\n");
}

TEST(PageWordsTest, ATemplateThatCannotBeFilledIsRefused) {
  const struct {
    std::string_view Template, Error;
  } kCases[] = {
      {"<p>\n{{section.nope:it}}</p>", "line 2: no word \"section.nope\" in the panels' table"},
      {"{{pause:fr}}", "line 1: \"{{pause:fr}}\" names no language: {{pause:it}} or {{pause:en}}"},
      {"{{pause}}", "line 1: \"{{pause}}\" names no language: {{pause:it}} or {{pause:en}}"},
      {"a\nb\n{{pause:it", "line 3: a placeholder without its closing \"}}\""},
      {"{{pause:it\n}}", "line 1: a placeholder without its closing \"}}\""},
      {"{{pause:it}} {{}}", "line 1: no word \"\" in the panels' table"},
  };
  for (const auto& c : kCases) {
    const FilledPage page = FillPage(c.Template);
    EXPECT_FALSE(page.Ok()) << c.Template;
    EXPECT_EQ(page.Error, c.Error) << c.Template;
    EXPECT_TRUE(page.Html.empty());
  }
}

// The page's own template: each of its placeholders names a word of the table.
TEST(PageWordsTest, ThePagesTemplateIsFilled) {
  std::ifstream file(VORTI_PAGE_TEMPLATE);
  ASSERT_TRUE(file) << VORTI_PAGE_TEMPLATE;
  std::stringstream text;
  text << file.rdbuf();
  const FilledPage page = FillPage(text.str());
  ASSERT_TRUE(page.Ok()) << page.Error;
  EXPECT_EQ(page.Html.find("{{"), std::string::npos);
  EXPECT_NE(page.Html.find("<h2>Esempi <span class=\"en\" lang=\"en\">(presets)</span></h2>"),
            std::string::npos);
}

}  // namespace
}  // namespace vorti::classroom
