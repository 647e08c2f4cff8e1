/*
 * Fills the page's template with the words of the panels' table, escaping what it inserts for the
 * place where it will stand: HTML text for a single word, script-safe JSON for the whole table.
 * FillPage scans from left to right, copies the text between placeholders unchanged, and passes a
 * word through WordHtml or the table through PanelWordsJson. The first error ends the scan and is
 * reported with its line in the template, and no partial page is returned.
 */
#include "classroom/page_words.h"

#include <algorithm>
#include <cstddef>

#include "classroom/json_writer.h"
#include "classroom/panel_words.h"

namespace vorti::classroom {
namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";
constexpr std::string_view kJson = "json";

// The word's HTML, each mention of its key's name as a key.
std::string WordHtml(const PanelWord& word, std::string_view text) {
  // Without this return an empty KeyName would match at every position without moving at forward,
  // and the loop below would not end.
  if (word.KeyName.empty()) return HtmlText(text);
  std::string html;
  const std::string name = HtmlText(word.KeyName);
  for (size_t at = 0;;) {
    // The search runs on the raw text and each piece is escaped afterwards, so escaping cannot
    // split or hide a mention. "ESC clears the line" gives an empty piece, <kbd>ESC</kbd>, then "
    // clears the line".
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

// Whether the placeholder from open to end is the whole content of a <script type="application/json">
// element: the one place where HTML reads it as data, and where ScriptSafeJson is the right escape.
bool AloneInJsonScript(std::string_view page, size_t open, size_t end) {
  const size_t tag = page.rfind("<script", open);
  if (tag == std::string_view::npos) return false;
  const std::string_view start = page.substr(tag, open - tag);
  // The tag's first '>' must be the last character before the placeholder, so not even a space may
  // stand between them; the same holds for the closing tag after it.
  return start.find('>') == start.size() - 1 &&
         start.find(" type=\"application/json\"") != std::string_view::npos &&
         page.substr(end).starts_with("</script>");
}

}  // namespace

std::string ScriptSafeJson(std::string_view json) {
  std::string safe;
  safe.reserve(json.size());
  for (const char c : json) {
    switch (c) {
      case '<':
        safe += "\\u003c";
        break;
      case '>':
        safe += "\\u003e";
        break;
      case '&':
        safe += "\\u0026";
        break;
      default:
        safe += c;
    }
  }
  return safe;
}

std::string PanelWordsJson() {
  JsonWriter json;
  json.BeginObject(Layout::Lines);
  for (const PanelWord& word : PanelWords())
    json.Key(word.Key).BeginArray().String(word.Italian).String(word.English).EndArray();
  json.EndObject();
  return ScriptSafeJson(json.Take());
}

std::string HtmlText(std::string_view text) {
  std::string html;
  html.reserve(text.size());
  // One pass over the input, so the '&' of an inserted reference is not escaped again: "<" becomes
  // "&lt;", not "&amp;lt;".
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
    // The closing braces must be on the same line, or an open placeholder would run on to the
    // braces of a later one. On a last line without a newline, line_end is npos, the largest
    // value, and the comparison still holds.
    if (close == std::string_view::npos || close > line_end) {
      page.Error = LineOf(page_template, open) + ": a placeholder without its closing \"}}\"";
      break;
    }
    const std::string_view placeholder = page_template.substr(from, close - from);
    at = close + kClose.size();
    if (placeholder == kJson) {
      if (!AloneInJsonScript(page_template, open, at)) {
        page.Error = LineOf(page_template, open) +
                     ": {{json}} belongs alone in a <script type=\"application/json\"> element";
        break;
      }
      page.Html += PanelWordsJson();
      continue;
    }
    // Splits at the last colon: "pause:it" gives "pause" and "it". Without a colon the whole
    // placeholder is the key and the language stays empty, which ends in the language error below
    // if the key exists.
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
  }
  // Drops what was written before the error, as FilledPage promises.
  if (!page.Ok()) page.Html.clear();
  return page;
}

}  // namespace vorti::classroom
