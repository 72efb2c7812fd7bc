#pragma once

#include <chrono>
#include <string>

#include "clipboard/rich_copy.hpp"

namespace tintweave::clipboard {

enum class x11_outcome {
  owned,
  no_library,  // libxcb could not be loaded: the caller may hand the copy to xclip
  failed,      // the display could not be reached, or the selection not taken
  timed_out,
};

struct x11_result {
  x11_outcome outcome;
  std::string why;  // one clause naming the cause, unless owned
};

// How long a form sent in pieces waits for its requestor to take each piece
// before it is given up: a requestor that died or stopped reading must not
// keep the owner alive for ever. Other requests are served meanwhile.
constexpr std::chrono::milliseconds x11_piece_limit = std::chrono::seconds(10);

// Takes the X display's CLIPBOARD selection for `copy`, offering RTF
// (text/rtf, text/richtext, application/rtf), HTML (text/html) and text
// (UTF8_STRING, text/plain;charset=utf-8 and text/plain as UTF-8, STRING
// and TEXT as Latin-1),
// as a word processor's copy does. A child process owns it and answers
// requests until another program takes the clipboard, as xclip's does; this
// returns once the child holds it, or after `limit` (the child is then
// ended). A form larger than one X request is sent in pieces (the INCR
// protocol), so every form is offered at any size. libxcb is loaded here, on
// first use, not when the program starts.
x11_result own_x11_clipboard(const rich_copy& copy, std::chrono::milliseconds limit,
                             std::chrono::milliseconds piece_limit = x11_piece_limit);

// For tests: the library own_x11_clipboard loads instead of libxcb.so.1.
void use_xcb_library(const char* name);

}  // namespace tintweave::clipboard
