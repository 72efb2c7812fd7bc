#include <fcntl.h>
#include <unistd.h>

#include "cli/standard_streams.hpp"

namespace tintweave::cli {

void guard_standard_streams() {
  // Standard input write-only and the outputs read-only: every use of a
  // stream that was closed still fails (EBADF), as it would have.
  const int modes[] = {O_WRONLY, O_RDONLY, O_RDONLY};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int held = ::open("/dev/null", modes[fd] | O_CLOEXEC);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

bool standard_input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

}  // namespace tintweave::cli
