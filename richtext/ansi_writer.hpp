#pragma once

#include <string>

#include "richtext/document.hpp"

namespace tintweave::richtext {

// The document as UTF-8 for a terminal: SGR sequences for bold (1), italic
// (3), underline (4), strikeout (9) and 24-bit colour (38;2;r;g;b), written
// only where the format changes, each one stating the whole format after a
// reset (0). Automatic colour leaves the terminal's own. Line breaks are
// "\n"; other control characters are shown, not obeyed (append_visible_utf8),
// so no text can steer the terminal. The output ends with a reset.
std::string write_ansi(const document& doc);

}  // namespace tintweave::richtext
