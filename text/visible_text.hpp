#pragma once

#include <string>

#include "text/surrogates.hpp"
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
// instead of as itself: either of the above, the line and paragraph
// separators (which some terminals and viewers break a line at, and a
// message is one line) and a lone surrogate, which is no character.
constexpr bool is_hidden_in_messages(char32_t c) {
  return is_control_character(c) || is_invisible_format(c) || c == 0x2028 || c == 0x2029 || is_surrogate(c);
}

// A character by its code, "U+0027", "U+1F600", as prose names it.
std::string code_point_name(char32_t c);

// The notation of a character shown by its code instead of as itself:
// "<U+0085>". The console writes C1 controls so; the diagnostics every
// character hidden in messages.
std::string code_notation(char32_t c);

// Appends `text` as UTF-8 for a terminal: TAB, LF and CR pass, every other
// control character is shown instead of obeyed, so no markup can move the
// cursor, retitle the window or clear the screen. C0 controls and DEL in
// caret notation (ESC as "^[", BEL as "^G", DEL as "^?"), C1 controls as
// code_notation ("<U+009B>"). Lone surrogates become U+FFFD, as in append_utf8.
// Only controls, and C0 in carets: the report and the trace on a terminal
// keep the bytes they have always had, and a terminal shows the other
// characters hidden in messages without being steered by them.
void append_visible_utf8(std::string& out, wide_view text);

}  // namespace tintweave
