#pragma once

#include <windows.h>

#include <string>

#include "app/win32/message_map.hpp"

namespace win {

// The whole text of `window` (a caption, or an edit control's content).
std::wstring window_text(HWND window);

// A menu handle, not owned.
class CMenu {
 public:
  explicit CMenu(HMENU menu = nullptr) : m_hMenu(menu) {}

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const wchar_t* text = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, id, text);
  }

  HMENU m_hMenu;
};

// A window handle with the calls the shell makes on it. Non-owning: the
// window's life is the dialog manager's; the wrapper only remembers it.
class CWnd : public CCmdTarget {
 public:
  CWnd() = default;

  void Attach(HWND window) { m_hWnd = window; }

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
  }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  // The whole text of a child control.
  std::wstring GetDlgItemText(int id) const { return window_text(GetDlgItem(id)); }
  void SetDlgItemText(int id, const wchar_t* text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  void SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }
  HICON SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  CMenu GetSystemMenu(BOOL revert) const { return CMenu(::GetSystemMenu(m_hWnd, revert)); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  RECT GetClientRect() const;

  HWND m_hWnd = nullptr;

 protected:
  // Handlers call this to leave the message being handled to the default
  // processing (for a dialog, the dialog manager's).
  void Default() { m_default = true; }
  void OnSysCommand(UINT, LPARAM) { Default(); }
  void OnPaint() { Default(); }

  // Runs the message table's handler for one message. Returns false when no
  // row matched or the handler asked for the default processing.
  bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

 private:
  bool m_default = false;
};

// BeginPaint and EndPaint around one WM_PAINT.
class CPaintDC {
 public:
  explicit CPaintDC(CWnd* window) : m_window(window->m_hWnd), m_hDC(::BeginPaint(m_window, &m_ps)) {}
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;
  ~CPaintDC() { ::EndPaint(m_window, &m_ps); }

  HDC GetSafeHdc() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

 private:
  HWND m_window;
  PAINTSTRUCT m_ps{};
  HDC m_hDC;
};

}  // namespace win
