#include "classroom/page_words.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "classroom/panel_words.h"

namespace vorti::classroom {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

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

constexpr std::string_view kJsonElsewhere =
    "line 1: {{json}} belongs alone in a <script type=\"application/json\"> element";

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
      // The table as JSON is escaped for a JSON script's content, and goes nowhere else.
      {"<p>{{json}}</p>", kJsonElsewhere},
      {"<script>{{json}}</script>", kJsonElsewhere},
      {"<script type=\"module\">{{json}}</script>", kJsonElsewhere},
      {"<script type=\"application/json\"> {{json}}</script>", kJsonElsewhere},
      {"<script type=\"application/json\">{{json}} </script>", kJsonElsewhere},
      {"<script type=\"application/json\">{{json}}", kJsonElsewhere},
      {"<div title=\"{{json}}\"><script type=\"application/json\"></script>", kJsonElsewhere},
      {"<script type=\"application/json\"></script><p>{{json}}</p>", kJsonElsewhere},
  };
  for (const auto& c : kCases) {
    const FilledPage page = FillPage(c.Template);
    EXPECT_FALSE(page.Ok()) << c.Template;
    EXPECT_EQ(page.Error, c.Error) << c.Template;
    EXPECT_TRUE(page.Html.empty());
  }
}

// JSON in a script element: nothing that HTML's tokenizer reads there (an end tag, a comment's start) can
// survive, and what stands in for it reads back, in JSON, as the same characters.
TEST(PageWordsTest, JsonIsMadeSafeForAScriptElement) {
  const struct {
    std::string_view Json, Safe;
  } kCases[] = {
      {R"({"a": ["b", 1]})", R"({"a": ["b", 1]})"},
      {R"(["</script>"])", R"(["\u003c/script\u003e"])"},
      {R"(["</SCRIPT ", "</scrip", "t>"])", R"(["\u003c/SCRIPT ", "\u003c/scrip", "t\u003e"])"},
      {R"(["<!--", "-->", "<script>"])", R"(["\u003c!--", "--\u003e", "\u003cscript\u003e"])"},
      {R"(["H < 2 & H > 1"])", R"(["H \u003c 2 \u0026 H \u003e 1"])"},
      {R"(["&lt;", "\"\\<"])", R"(["\u0026lt;", "\"\\\u003c"])"},
      {R"(["Velocità − H\u2212"])", R"(["Velocità − H\u2212"])"},
  };
  for (const auto& c : kCases) {
    const std::string safe = ScriptSafeJson(c.Json);
    EXPECT_EQ(safe, c.Safe) << c.Json;
    EXPECT_EQ(safe.find_first_of("<>&"), std::string::npos) << safe;
  }
}

// The table as the page's scripts read it: every word under its key, in both languages, one a line.
TEST(PageWordsTest, TheTableAsJsonHoldsEveryWord) {
  const std::string json = PanelWordsJson();
  EXPECT_EQ(json.find_first_of("<>&"), std::string::npos);
  EXPECT_TRUE(json.starts_with("{\n  \"section.presets\": [\"Esempi\", \"presets\"],\n")) << json;
  EXPECT_TRUE(json.ends_with("\"]\n}")) << json;
  EXPECT_NE(json.find("\n  \"pause\": [\"Pausa\", \"pause\"],\n"), std::string::npos);
  EXPECT_NE(
      json.find(
          "\n  \"hint.units\": [\"Senza unità di misura: 50, non 50 Hz\", \"No units: 50, not 50 Hz\"],\n"),
      std::string::npos);
  size_t lines = 0;
  for (size_t at = 0; (at = json.find("\n  \"", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, PanelWords().size());
  for (const PanelWord& word : PanelWords())
    EXPECT_NE(json.find("\n  \"" + std::string(word.Key) + "\": [\""), std::string::npos) << word.Key;
}

// The page's own template: each of its placeholders names a word of the table, and the table goes whole into
// its script element for the scripts.
TEST(PageWordsTest, ThePagesTemplateIsFilled) {
  const FilledPage page = FillPage(FileText(VORTI_PAGE_TEMPLATE));
  ASSERT_TRUE(page.Ok()) << page.Error;
  EXPECT_EQ(page.Html.find("{{"), std::string::npos);
  EXPECT_NE(page.Html.find("<h2>Esempi <span class=\"en\" lang=\"en\">(presets)</span></h2>"),
            std::string::npos);
  EXPECT_NE(page.Html.find("<script type=\"application/json\" id=\"panel-words\">" + PanelWordsJson() +
                           "</script>\n<script src=\"page.js\"></script>"),
            std::string::npos);
}

// Each word that the page's scripts take, word("KEY") (a choice of literals, a ? "KEY" : "KEY", at most),
// is in the table: a key mistyped there fails here, before a page throws on it.
TEST(PageWordsTest, TheScriptsTakeWordsOfTheTable) {
  const std::regex call(R"(\bword\(([^()]*)\))"), literal(R"re("([^"\\]*)")re");
  for (const char* script : {"page.js", "panel.js"}) {
    SCOPED_TRACE(script);
    const std::string text = FileText(std::string(VORTI_WEB_FOLDER) + "/" + script);
    std::set<std::string> keys;
    for (auto c = std::sregex_iterator(text.begin(), text.end(), call); c != std::sregex_iterator(); ++c) {
      const std::string arguments = (*c)[1];
      if (arguments == "key") continue;  // word's own definition
      auto first = std::sregex_iterator(arguments.begin(), arguments.end(), literal);
      EXPECT_NE(first, std::sregex_iterator()) << "word(" << arguments << ") names no key";
      for (auto l = first; l != std::sregex_iterator(); ++l) keys.insert((*l)[1]);
    }
    for (const std::string& key : keys) EXPECT_NE(FindPanelWord(key), nullptr) << "word(\"" << key << "\")";
    EXPECT_GT(keys.size(), 3u);
  }
}

}  // namespace
}  // namespace vorti::classroom
