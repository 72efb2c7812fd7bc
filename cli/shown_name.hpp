#pragma once

#include <string>
#include <string_view>

namespace tintweave::cli {

// A file name as messages show it: as it stands when it has no byte that is
// not UTF-8 and no character hidden in messages (text/visible_text.hpp),
// else (an empty name too) in double quotes with C escapes (\n, \t, \033,
// \u0085, \u202E, \xFF, \", \\), so that no name can break a message over
// lines, reach the terminal as a control, or hide or reorder its characters.
// Escapes rather than the diagnostics' "<U+0085>": in quotes with the
// backslash escaped, the name reads back exactly, an invalid byte (\x85)
// apart from the character (\u0085), and a name that holds "<U+0085>"
// itself apart from one that holds U+0085.
std::string shown_name(std::string_view name);

}  // namespace tintweave::cli
