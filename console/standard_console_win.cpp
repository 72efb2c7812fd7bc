#include <windows.h>

#include <string>

#include "console/buffered_console.hpp"
#include "text/surrogates.hpp"
#include "text/utf.hpp"

namespace tintweave {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// A real console gets UTF-16 through WriteConsoleW, so no character depends on
// the console's code page; a redirected handle gets the UTF-8 bytes.
class windows_console final : public detail::buffered_console {
 public:
  windows_console() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode = 0;
    is_console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
    show_controls(is_console_);
  }
  ~windows_console() override {
    flush();
    if (!carry_.empty()) {
      carry_.clear();
      emit("\xEF\xBF\xBD");  // U+FFFD for a sequence never completed
    }
  }

 protected:
  std::error_code emit(std::string_view bytes) override {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE)
      return std::make_error_code(std::errc::bad_file_descriptor);
    if (is_console_) {
      // Wide texts arrive encoded by append_utf8, but narrow ones are any
      // bytes a writer hands over, possibly a sequence cut in two: nothing
      // may vanish, and the tail of a cut sequence waits for its rest.
      wide_string wide;
      decode_utf8_for_display(carry_, bytes, wide);
      wide_view left = wide;
      while (!left.empty()) {
        DWORD written = 0;
        // In pieces that never split a surrogate pair between two calls.
        const DWORD chunk = static_cast<DWORD>(head_length(left, 8192));
        if (!WriteConsoleW(handle_, left.data(), chunk, &written, nullptr)) return last_error();
        if (written == 0) return std::make_error_code(std::errc::io_error);
        left.remove_prefix(written);
      }
      return {};
    }
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(bytes.size() < (1u << 20) ? bytes.size() : (1u << 20));
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return last_error();
      if (written == 0) return std::make_error_code(std::errc::io_error);
      bytes.remove_prefix(written);
    }
    return {};
  }

 private:
  HANDLE handle_;
  bool is_console_ = false;
  std::string carry_;  // the start of a UTF-8 sequence not yet complete
};

}  // namespace

bool is_broken_pipe(const std::error_code& error) {
  // Windows says a pipe whose reader went away is being closed (ERROR_NO_DATA);
  // Wine, over a Unix pipe, that it is not connected.
  return error.category() == std::system_category() &&
         (error.value() == ERROR_NO_DATA || error.value() == ERROR_BROKEN_PIPE ||
          error.value() == ERROR_PIPE_NOT_CONNECTED);
}

console_writer& standard_console() {
  static windows_console console;
  return console;
}

}  // namespace tintweave
