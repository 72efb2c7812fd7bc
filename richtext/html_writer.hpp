#pragma once

#include <string>

#include "richtext/document.hpp"

namespace tintweave::richtext {

struct html_options {
  // The page's title, as UTF-8.
  std::string title = "Tintweave";
  // Only the content (one div), without the page around it, for pasting
  // into a template.
  bool fragment = false;
};

// The document as UTF-8 HTML that every HTML5 reader takes without a parse
// error, and whose look needs no style sheet:
// - a page in English (lang "en") with a viewport for phones and the title;
//   the content a div with a font stack (Arial first, Japanese faces after
//   it) and a line height;
// - each line a <p> without margins (an empty one holding a <br>), each
//   stretch of one format and one script a span with its colour, size and
//   face (Japanese stretches with lang "ja"), holding b, i, u and s
//   elements for its effects;
// - a space that HTML would collapse (leading, trailing, or after another
//   space) as &nbsp;, a TAB as four &nbsp;; VT and U+0085 as <br>, FF as a
//   <br> that starts a new page;
// - control characters that HTML forbids as their visible control pictures
//   (U+2400 + c, DEL as U+2421); other C1 characters, noncharacters and
//   lone surrogates as U+FFFD.
std::string write_html(const document& doc, const html_options& options = {});

}  // namespace tintweave::richtext
