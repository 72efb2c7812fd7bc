/*
 * Sends the console's buffered UTF-8 to standard output with write(), called again after a partial
 * write until all bytes are taken or a call fails.
 */
#include <unistd.h>

#include <cerrno>

#include "console/buffered_console.hpp"

namespace tintweave {
namespace {

class posix_console final : public detail::buffered_console {
 public:
  posix_console() { show_controls(::isatty(STDOUT_FILENO) == 1); }
  // Flushed here and not left to the base: once this destructor is done, emit() no longer reaches
  // this class's override.
  ~posix_console() override { flush(); }

 protected:
  std::error_code emit(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      // A signal came before any byte was written, so the same bytes are tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return {errno, std::generic_category()};
      if (n == 0) return std::make_error_code(std::errc::io_error);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
  }
};

}  // namespace

bool is_broken_pipe(const std::error_code& error) { return error == std::errc::broken_pipe; }

console_writer& standard_console() {
  static posix_console console;
  return console;
}

}  // namespace tintweave
