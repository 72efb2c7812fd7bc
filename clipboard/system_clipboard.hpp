#pragma once

#include <chrono>
#include <string>

#include "clipboard/rich_copy.hpp"

namespace tintweave::clipboard {

// How long --copy waits for the system's clipboard; the man page says so.
constexpr std::chrono::milliseconds clipboard_time_limit = std::chrono::seconds(5);

// Puts `copy` on the system clipboard, replacing what it held. On Windows
// all three forms: "Rich Text Format", "HTML Format" and CF_UNICODETEXT. On
// X11 all three as well, by an owner of our own (x11_selection.hpp). On
// Wayland through wl-copy, as text/html: it offers one form per copy; on X11
// through xclip, the same, where libxcb cannot be had. False with `error`
// set (one line naming the cause) when nothing could take it, when xclip
// took the HTML alone in a build that owns the X clipboard itself, or when
// the tool has not finished within `limit` (a display that accepts the
// connection and never answers); such a tool is ended.
bool put_on_clipboard(const rich_copy& copy, std::string& error,
                      std::chrono::milliseconds limit = clipboard_time_limit);

}  // namespace tintweave::clipboard
