#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "richtext/document.hpp"

namespace tintweave::clipboard {

// What a rich copy puts on a clipboard: the same text in the three forms
// that word processors (RTF), web mail and note apps (HTML) and everything
// else (plain text) read. All UTF-8 but the RTF, which is pure ASCII.
struct rich_copy {
  std::string rtf;            // without the \par that ends a file: a paste would take it for a break
  std::string html_fragment;  // markup for inside a <body>, without the page around it
  std::string text;           // line breaks as the platform writes them
};

rich_copy make_rich_copy(const richtext::document& doc);

// The document as HTML to insert into a page: the content without the page
// around it; of its first `length` units of text only, if given (see
// richtext::html_options).
std::string html_fragment(const richtext::document& doc, std::size_t length = std::numeric_limits<std::size_t>::max());

// `fragment` (UTF-8) wrapped as the Windows clipboard's "HTML Format": a
// header of byte offsets (StartHTML, EndHTML, StartFragment, EndFragment,
// each ten digits, counted from the first byte of the header) and a page
// whose body holds the fragment between the StartFragment and EndFragment
// comments.
std::string windows_html_format(std::string_view fragment);

}  // namespace tintweave::clipboard
