/*
 * Registers the application object, runs its start and end, and answers its commands. Constructing
 * a CWinApp fills the_app, so the object must exist before AfxWinMain asks AfxGetApp for it.
 * OnCmdMsg finds a command's row in the message map and calls its thunk, which is how OnHelp is
 * reached.
 */
#include "app/win32/win_app.hpp"

#include <string>

namespace win {
namespace {

CWinApp* the_app = nullptr;

std::wstring module_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that does not fit returns the buffer's full size, so the loop doubles it, 260 to 520
    // and on. A failed call returns 0 and gives an empty path.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring without_extension(std::wstring path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::size_t dot = path.rfind(L'.');
  // A dot before the last slash belongs to a folder: C:\a.b\tool stays whole, C:\a.b\tool.exe
  // loses its extension.
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.resize(dot);
  return path;
}

}  // namespace

CWinApp::CWinApp() { the_app = this; }

CWinApp::~CWinApp() {
  // An object built later may have taken the pointer over; its registration must stay.
  if (the_app == this) the_app = nullptr;
}

BOOL CWinApp::OnCmdMsg(UINT id, UINT code) {
  const message_entry* entry = FindEntry(WM_COMMAND, MAKEWPARAM(id, code));
  if (entry == nullptr) return FALSE;
  entry->thunk(*this, MAKEWPARAM(id, code), 0);
  return TRUE;
}

void CWinApp::OnHelp() {
  const std::wstring help_file = without_extension(module_path()) + L".hlp";
  ::WinHelpW(m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr, help_file.c_str(), HELP_FINDER, 0);
}

const message_map& CWinApp::ThisMessageMap() {
  static constexpr message_entry entries[] = {
      on_command<&CWinApp::OnHelp>(ID_HELP, 0),
  };
  static const message_map map{&CCmdTarget::ThisMessageMap(), entries};
  return map;
}

CWinApp* AfxGetApp() { return the_app; }

HINSTANCE AfxGetResourceHandle() { return ::GetModuleHandleW(nullptr); }

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 1;
  // A dialog program does all its work inside InitInstance and returns
  // false; there is no message loop of the application's own.
  app->InitInstance();
  return app->ExitInstance();
}

}  // namespace win
