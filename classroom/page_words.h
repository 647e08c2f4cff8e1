// The page's words in its HTML: index.html written from its template, whose placeholders name words of the
// panels' table (classroom/panel_words.h), "{{KEY:it}}" or "{{KEY:en}}", each written as HTML's text, and
// "{{json}}", the whole table for the page's scripts, alone in a <script type="application/json"> element.
#pragma once

#include <string>
#include <string_view>

namespace vorti::classroom {

// text as HTML's text or a quoted attribute's value: &, <, > and " as their character references.
std::string HtmlText(std::string_view text);

// JSON text as a script element's content: every <, > and & as \u003c, \u003e and \u0026, so that no
// "</script" or "<!--" can end the element or change how HTML reads it. Those characters stand only inside
// JSON's strings, where the escapes read back as them.
std::string ScriptSafeJson(std::string_view json);

// The panels' table as the page's scripts read it, {"KEY": [Italian, English], ...} in the table's order, one
// word a line, script-safe (above).
std::string PanelWordsJson();

struct FilledPage {
  std::string Html;   // the page, every placeholder filled; empty on an error
  std::string Error;  // why the template cannot be filled, "line N: ...", or empty
  bool Ok() const { return Error.empty(); }
};
// The template with each placeholder replaced by its word in that language, as HTML, the key's name that the
// word mentions marked as a key (<kbd>), and "{{json}}" by PanelWordsJson. A key that the table lacks, a
// language other than it or en, "{{json}}" elsewhere than alone in a <script type="application/json">
// element, or a placeholder left open is an error.
FilledPage FillPage(std::string_view page_template);

}  // namespace vorti::classroom
