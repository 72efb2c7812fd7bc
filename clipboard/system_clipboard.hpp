#pragma once

#include <chrono>
#include <string>

#include "clipboard/rich_copy.hpp"

namespace tintweave::clipboard {

// How long --copy waits for the system's clipboard; the man page says so.
constexpr std::chrono::milliseconds clipboard_time_limit = std::chrono::seconds(5);

// Puts `copy` on the system clipboard, replacing what it held. On Windows
// all three forms: "Rich Text Format", "HTML Format" and CF_UNICODETEXT.
// Elsewhere through wl-copy (Wayland) or xclip (X11), whichever serves the
// session, as text/html: those tools offer one form per copy. False with
// `error` set (one line) when nothing could take it, or when the tool has
// not finished within `limit` (a display that accepts the connection and
// never answers); such a tool is ended.
bool put_on_clipboard(const rich_copy& copy, std::string& error,
                      std::chrono::milliseconds limit = clipboard_time_limit);

}  // namespace tintweave::clipboard
