#pragma once

#include <string_view>

namespace tintweave::cli {

// Whether diagnostics on standard error may use colour: it is a terminal
// (on Windows, a console that takes escape sequences) and NO_COLOR is unset
// or empty.
bool standard_error_takes_colour();

// Writes UTF-8 text to standard error: through WriteConsoleW on a Windows
// console, so no character depends on its code page; as bytes elsewhere.
void write_standard_error(std::string_view text);

}  // namespace tintweave::cli
