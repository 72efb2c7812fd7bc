#include "cli/standard_streams.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tintweave::cli {

void guard_standard_streams() {
#ifndef _WIN32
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
#endif
}

bool standard_input_is_terminal() {
#ifdef _WIN32
  // _isatty is true for the null device too: only a console has a console mode.
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
#else
  return ::isatty(STDIN_FILENO) == 1;
#endif
}

}  // namespace tintweave::cli
