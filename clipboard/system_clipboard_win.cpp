#include <windows.h>

#include <cstring>
#include <string_view>

#include "clipboard/system_clipboard.hpp"
#include "text/utf.hpp"

namespace tintweave::clipboard {
namespace {

// Global memory holding `bytes` and a terminator of `terminator` zero bytes,
// as the clipboard's text formats want.
HGLOBAL global_copy(const void* bytes, std::size_t size, std::size_t terminator) {
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size + terminator);
  if (memory == nullptr) return nullptr;
  auto* target = static_cast<char*>(::GlobalLock(memory));
  std::memcpy(target, bytes, size);
  std::memset(target + size, 0, terminator);
  ::GlobalUnlock(memory);
  return memory;
}

// Hands `memory` to the clipboard, which owns it from then on, or frees it.
bool set_data(UINT format, HGLOBAL memory) {
  if (memory != nullptr && format != 0 && ::SetClipboardData(format, memory) != nullptr) return true;
  if (memory != nullptr) ::GlobalFree(memory);
  return false;
}

struct open_clipboard {
  const bool opened = ::OpenClipboard(nullptr) != FALSE;
  ~open_clipboard() {
    if (opened) ::CloseClipboard();
  }
};

}  // namespace

// OpenClipboard never waits for another program, so there is no time to limit.
bool put_on_clipboard(const rich_copy& copy, std::string& error, std::chrono::milliseconds) {
  open_clipboard clipboard;
  if (!clipboard.opened || !::EmptyClipboard()) {
    error = "the clipboard is in use by another program";
    return false;
  }
  const std::string html = windows_html_format(copy.html_fragment);
  const wide_string text = from_utf8(copy.text);
  const bool all =
      set_data(::RegisterClipboardFormatW(L"Rich Text Format"), global_copy(copy.rtf.data(), copy.rtf.size(), 1)) &
      set_data(::RegisterClipboardFormatW(L"HTML Format"), global_copy(html.data(), html.size(), 1)) &
      set_data(CF_UNICODETEXT, global_copy(text.data(), text.size() * sizeof(char16_t), sizeof(char16_t)));
  if (!all) error = "the clipboard did not take every form of the text (out of memory?)";
  return all;
}

}  // namespace tintweave::clipboard
