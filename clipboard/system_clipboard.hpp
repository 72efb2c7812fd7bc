#pragma once

#include <string>

#include "clipboard/rich_copy.hpp"

namespace tintweave::clipboard {

// Puts `copy` on the system clipboard, replacing what it held. On Windows
// all three forms: "Rich Text Format", "HTML Format" and CF_UNICODETEXT.
// Elsewhere through wl-copy (Wayland) or xclip (X11), whichever serves the
// session, as text/html: those tools offer one form per copy. False with
// `error` set (one line) when nothing could take it.
bool put_on_clipboard(const rich_copy& copy, std::string& error);

}  // namespace tintweave::clipboard
