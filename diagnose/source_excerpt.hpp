#pragma once

#include <cstddef>
#include <string>

#include "text/wide_string.hpp"

namespace tintweave::diagnose {

// Terminal cells of a source line shown in full; a longer line is shown as a
// window around the column, marked with "..." where it is cut.
inline constexpr std::size_t excerpt_width = 80;

// The line of `text` that holds `offset` and a line with a caret under that
// place, each indented by two spaces and ending in '\n' (UTF-8). The caret
// is aligned in terminal cells: wide characters take two, tabs stay tabs;
// control characters are shown as <U+XXXX>. `caret_on`/`caret_off` wrap the
// caret (colour), empty for plain text.
std::string source_excerpt(wide_view text, std::size_t offset, std::string_view caret_on = {},
                           std::string_view caret_off = {});

// `text` for a message: control characters as <U+XXXX>, cut after
// `max_characters` with "...".
std::string printable(wide_view text, std::size_t max_characters = 40);

}  // namespace tintweave::diagnose
