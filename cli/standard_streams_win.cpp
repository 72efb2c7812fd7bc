#include <windows.h>

#include "cli/standard_streams.hpp"

namespace tintweave::cli {

// Windows gives a closed standard stream no number that a file could take.
void guard_standard_streams() {}

bool standard_input_is_terminal() {
  // _isatty is true for the null device too: only a console has a console mode.
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
}

}  // namespace tintweave::cli
