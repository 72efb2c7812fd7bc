#pragma once

#include <string>
#include <string_view>

namespace tintweave::cli {

// A file name as messages show it: as it stands when it is printable UTF-8,
// else (an empty name too) in double quotes with C escapes (\n, \t, \033,
// \u0085, \u202E, \xFF, \", \\), so that no name can break a message over
// lines, reach the terminal as a control, or hide or reorder its characters.
std::string shown_name(std::string_view name);

}  // namespace tintweave::cli
