/*
 * Sends diagnostics straight to the descriptor, with no stdio buffer in between.
 */
#include <unistd.h>

#include <cerrno>

#include "cli/standard_error.hpp"

namespace tintweave::cli {

bool standard_error_takes_colour() { return ::isatty(STDERR_FILENO) == 1 && !environment_refuses_colour(); }

void write_standard_error(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to say so
    // A write may take only part of the text; the next round sends the rest.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace tintweave::cli
