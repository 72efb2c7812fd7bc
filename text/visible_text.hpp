#pragma once

#include <string>

#include "text/wide_string.hpp"

namespace tintweave {

// Appends `text` as UTF-8 for a terminal: TAB, LF and CR pass, every other
// control character is shown instead of obeyed, so no markup can move the
// cursor, retitle the window or clear the screen. C0 controls and DEL in
// caret notation (ESC as "^[", BEL as "^G", DEL as "^?"), C1 controls as
// "<U+009B>". Lone surrogates become U+FFFD, as in append_utf8.
void append_visible_utf8(std::string& out, wide_view text);

}  // namespace tintweave
