#pragma once

#include <cstdlib>
#include <string_view>

namespace tintweave::cli {

// Whether the environment forbids colour: NO_COLOR set and not empty, or
// TERM=dumb (a terminal that shows escape sequences as text).
inline bool environment_refuses_colour() {
  const char* no_color = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return (no_color != nullptr && *no_color != '\0') || (term != nullptr && std::string_view(term) == "dumb");
}

// Whether diagnostics on standard error may use colour: it is a terminal
// (on Windows, a console that takes escape sequences) and the environment
// does not refuse it.
bool standard_error_takes_colour();

// Writes UTF-8 text to standard error: through WriteConsoleW on a Windows
// console, so no character depends on its code page; as bytes elsewhere.
void write_standard_error(std::string_view text);

}  // namespace tintweave::cli
