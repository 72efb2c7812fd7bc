#pragma once

#include <chrono>
#include <string>

#include "clipboard/rich_copy.hpp"

namespace tintweave::clipboard {

enum class x11_outcome { owned, no_display, refused, timed_out };

// Takes the X display's CLIPBOARD selection for `copy`, offering RTF
// (text/rtf, text/richtext, application/rtf), HTML (text/html) and text
// (UTF8_STRING, text/plain;charset=utf-8 and text/plain as UTF-8, STRING
// and TEXT as Latin-1),
// as a word processor's copy does. A child process owns it and answers
// requests until another program takes the clipboard, as xclip's does; this
// returns once the child holds it, or after `limit` (the child is then
// ended). Forms larger than one X request are left out of the offer.
x11_outcome own_x11_clipboard(const rich_copy& copy, std::chrono::milliseconds limit);

}  // namespace tintweave::clipboard
