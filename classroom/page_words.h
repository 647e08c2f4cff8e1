// The page's words in its HTML: index.html written from its template, whose placeholders name words of the
// panels' table (classroom/panel_words.h), "{{KEY:it}}" or "{{KEY:en}}", each written as HTML's text.
#pragma once

#include <string>
#include <string_view>

namespace vorti::classroom {

// text as HTML's text or a quoted attribute's value: &, <, > and " as their character references.
std::string HtmlText(std::string_view text);

struct FilledPage {
  std::string Html;   // the page, every placeholder filled; empty on an error
  std::string Error;  // why the template cannot be filled, "line N: ...", or empty
  bool Ok() const { return Error.empty(); }
};
// The template with each placeholder replaced by its word in that language, as HTML, the key's name that the
// word mentions marked as a key (<kbd>). A key that the table lacks, a language other than it or en, or a
// placeholder left open is an error.
FilledPage FillPage(std::string_view page_template);

}  // namespace vorti::classroom
