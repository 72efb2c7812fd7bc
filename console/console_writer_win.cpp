#include <windows.h>

#include "console/stdout_console.hpp"
#include "text/utf.hpp"

namespace tintweave {
namespace {

// A real console gets UTF-16 through WriteConsoleW, so no character depends on
// the console's code page; a redirected handle gets the UTF-8 bytes.
class windows_console final : public detail::buffered_console {
 public:
  windows_console() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode = 0;
    is_console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
  }
  ~windows_console() override { flush(); }

 protected:
  void emit(std::string_view bytes) override {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return;
    if (is_console_) {
      const wide_string wide = from_utf8_lossless(bytes);
      const wchar_t* data = reinterpret_cast<const wchar_t*>(wide.data());
      std::size_t left = wide.size();
      while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
        if (!WriteConsoleW(handle_, data, chunk, &written, nullptr) || written == 0) return;
        data += written;
        left -= written;
      }
      return;
    }
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(bytes.size() < (1u << 20) ? bytes.size() : (1u << 20));
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr) || written == 0) return;
      bytes.remove_prefix(written);
    }
  }

 private:
  // The buffer holds only what append_utf8 produced, so it always decodes.
  static wide_string from_utf8_lossless(std::string_view bytes) {
    wide_string wide;
    decode_utf8(bytes, wide);
    return wide;
  }

  HANDLE handle_;
  bool is_console_ = false;
};

}  // namespace

console_writer& standard_console() {
  static windows_console console;
  return console;
}

}  // namespace tintweave
