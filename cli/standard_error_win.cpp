/*
 * Looks up the standard error handle on each call, then writes to a console as UTF-16 and to a
 * file or pipe as the bytes given.
 */
#include <windows.h>

#include "cli/standard_error.hpp"
#include "text/surrogates.hpp"
#include "text/utf.hpp"

namespace tintweave::cli {
namespace {

HANDLE error_handle() { return GetStdHandle(STD_ERROR_HANDLE); }

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, which is what sends their text through WriteFile.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

bool standard_error_takes_colour() {
  if (environment_refuses_colour()) return false;
  const HANDLE handle = error_handle();
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  // ENABLE_VIRTUAL_TERMINAL_PROCESSING: consoles that refuse it show escapes as text.
  constexpr DWORD virtual_terminal = 0x0004;
  // The mode is set only when the bit is off, and it stays set after the return, for the escapes
  // written later.
  return (mode & virtual_terminal) != 0 || SetConsoleMode(handle, mode | virtual_terminal);
}

void write_standard_error(std::string_view text) {
  const HANDLE handle = error_handle();
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (is_console(handle)) {
    wide_string wide;
    decode_utf8(text, wide);  // our own UTF-8, so it decodes
    DWORD written = 0;
    // Moves on by what the call took, so a short write resumes at the first unit left over.
    for (wide_view left = wide; !left.empty(); left.remove_prefix(written)) {
      // In pieces that never split a surrogate pair between two calls.
      const DWORD chunk = static_cast<DWORD>(head_length(left, 8192));
      if (!WriteConsoleW(handle, left.data(), chunk, &written, nullptr) || written == 0) return;
    }
    return;
  }
  DWORD written = 0;
  for (; !text.empty(); text.remove_prefix(written)) {
    // Capped before the cast, since a DWORD has 32 bits: 3 MiB takes at least three calls.
    const DWORD chunk = static_cast<DWORD>(text.size() < (1u << 20) ? text.size() : (1u << 20));
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr) || written == 0) return;
  }
}

}  // namespace tintweave::cli
