#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "richtext/document.hpp"

namespace tintweave::richtext {

struct html_options {
  // The page's title, as UTF-8.
  std::string title = "Tintweave";
  // Only the content (one div), without the page around it, for pasting
  // into a template.
  bool fragment = false;
  // Only the document's first `length` units of text (fewer where the cut
  // would part a surrogate pair), written as a document of just those would
  // be: a preview of a long document.
  std::size_t length = std::numeric_limits<std::size_t>::max();
};

// The document as UTF-8 HTML that every HTML5 reader takes without a parse
// error:
// - a page in English (lang "en") with a viewport for phones, the title and
//   a style sheet with one class per distinct format, so that a long page
//   does not repeat its styles; a fragment, which mail programs read without
//   a <head>, names the same styles inline instead;
// - the content a div with a font stack (Arial first, Japanese faces after
//   it) and a line height, holding the lines in blocks (divs) that keep
//   spaces and tabs as they are (white-space: pre-wrap);
// - a block ends after each line with text; within one a <br> ends a line,
//   so that each line break is one line feed in the text a browser takes
//   from the page, and each line of text is a block that word processors
//   take as a paragraph; an empty line is a <br> in its format's size; the
//   document's last break stays a <br>, as a block ending there would read
//   as one more line;
// - each stretch of one format a span (its colour, size, face, and underline
//   and strikeout as one text-decoration), holding b and i elements for its
//   effects and its Japanese stretches in spans with lang "ja";
// - VT as a <br>, FF as a <br> that starts a new page; characters that are
//   no text as every writer writes them (detail::written_at in
//   richtext/scripts.hpp).
std::string write_html(const document& doc, const html_options& options = {});

}  // namespace tintweave::richtext
