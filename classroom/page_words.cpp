#include "classroom/page_words.h"

#include <algorithm>
#include <cstddef>

#include "classroom/panel_words.h"

namespace vorti::classroom {
namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";

// The word's HTML, each mention of its key's name as a key.
std::string WordHtml(const PanelWord& word, std::string_view text) {
  if (word.KeyName.empty()) return HtmlText(text);
  std::string html;
  const std::string name = HtmlText(word.KeyName);
  for (size_t at = 0;;) {
    const size_t mention = text.find(word.KeyName, at);
    html += HtmlText(text.substr(at, mention - at));
    if (mention == std::string_view::npos) break;
    html += "<kbd>" + name + "</kbd>";
    at = mention + word.KeyName.size();
  }
  return html;
}

std::string LineOf(std::string_view page, size_t at) {
  return "line " + std::to_string(1 + std::count(page.begin(), page.begin() + at, '\n'));
}

}  // namespace

std::string HtmlText(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

FilledPage FillPage(std::string_view page_template) {
  FilledPage page;
  for (size_t at = 0;;) {
    const size_t open = page_template.find(kOpen, at);
    page.Html += page_template.substr(at, open - at);
    if (open == std::string_view::npos) break;
    const size_t from = open + kOpen.size();
    const size_t close = page_template.find(kClose, from);
    const size_t line_end = page_template.find('\n', from);
    if (close == std::string_view::npos || close > line_end) {
      page.Error = LineOf(page_template, open) + ": a placeholder without its closing \"}}\"";
      break;
    }
    const std::string_view placeholder = page_template.substr(from, close - from);
    const size_t colon = placeholder.rfind(':');
    const std::string_view key = placeholder.substr(0, colon);
    const std::string_view language = colon == std::string_view::npos ? "" : placeholder.substr(colon + 1);
    const PanelWord* word = FindPanelWord(key);
    if (!word) {
      page.Error =
          LineOf(page_template, open) + ": no word \"" + std::string(key) + "\" in the panels' table";
      break;
    }
    if (language != "it" && language != "en") {
      page.Error = LineOf(page_template, open) + ": \"{{" + std::string(placeholder) +
                   "}}\" names no language: {{" + std::string(key) + ":it}} or {{" + std::string(key) +
                   ":en}}";
      break;
    }
    page.Html += WordHtml(*word, language == "it" ? word->Italian : word->English);
    at = close + kClose.size();
  }
  if (!page.Ok()) page.Html.clear();
  return page;
}

}  // namespace vorti::classroom
