#pragma once

#include <string>

#include "text/wide_string.hpp"

namespace tintweave {

// C0 and C1 controls and DEL: what a terminal obeys instead of showing.
constexpr bool is_control_character(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Bidirectional controls and invisible format characters: a terminal shows
// nothing for them, and the bidirectional ones can reorder the rest of a
// line, moving a quoted text away from a caret under it or disguising a name.
constexpr bool is_invisible_format(char32_t c) {
  return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// What messages quoting a user's text or a file name show by its code
// instead of as itself: either of the above.
constexpr bool is_hidden_in_messages(char32_t c) { return is_control_character(c) || is_invisible_format(c); }

// Appends `text` as UTF-8 for a terminal: TAB, LF and CR pass, every other
// control character is shown instead of obeyed, so no markup can move the
// cursor, retitle the window or clear the screen. C0 controls and DEL in
// caret notation (ESC as "^[", BEL as "^G", DEL as "^?"), C1 controls as
// "<U+009B>". Lone surrogates become U+FFFD, as in append_utf8.
void append_visible_utf8(std::string& out, wide_view text);

}  // namespace tintweave
