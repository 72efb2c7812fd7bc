/*
 * Reads a window's text and client area through Win32, and runs message table handlers, telling
 * the caller whether default processing is still due.
 */
#include "app/win32/window.hpp"

#include <utility>

namespace win {

std::wstring window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)), L'\0');
  if (!text.empty()) {
    // The size passed counts the terminating null, which lands on the string's own terminator.
    const int copied = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  }
  return text;
}

RECT CWnd::GetClientRect() const {
  RECT rect{};
  ::GetClientRect(m_hWnd, &rect);
  return rect;
}

bool CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  const message_entry* entry = FindEntry(message, wParam);
  if (entry == nullptr) return false;
  // A handler may send messages to its own window; each keeps its own request.
  const bool outer = std::exchange(m_default, false);
  result = entry->thunk(*this, wParam, lParam);
  // Read before the outer value returns, since Default sets this same flag.
  const bool handled = !m_default;
  m_default = outer;
  return handled;
}

}  // namespace win
