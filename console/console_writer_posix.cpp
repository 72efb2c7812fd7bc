/*
 * Drains the buffered text to standard output through one console built on first use.
 */
#include <unistd.h>

#include <cerrno>

#include "console/stdout_console.hpp"

namespace tintweave {
namespace {

class posix_console final : public detail::buffered_console {
 public:
  // Must happen here: once the base destructor runs, this class's emit can no longer be reached.
  ~posix_console() override { flush(); }

 protected:
  void emit(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a closed pipe: nothing more can be shown
      // A short write leaves the rest for another turn.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
};

}  // namespace

console_writer& standard_console() {
  static posix_console console;
  return console;
}

}  // namespace tintweave
