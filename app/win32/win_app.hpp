#pragma once

#include <windows.h>

#include "app/win32/window.hpp"

namespace win {

// The command id of the help command (ID_HELP).
constexpr UINT ID_HELP = 0xE146;

// The application object: one per process, built during static
// initialisation. Its InitInstance does the program's work; commands that no
// dialog handles end up in its message table.
class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  // Returns false to end the program once it returns.
  virtual BOOL InitInstance() { return TRUE; }
  // The program's exit code.
  virtual int ExitInstance() { return 0; }

  // Runs a WM_COMMAND through the application's message table.
  BOOL OnCmdMsg(UINT id, UINT code);

  // Names the registry key for the application's settings. This program
  // keeps no settings, so nothing reads the name and it is not kept.
  void SetRegistryKey(const wchar_t*) {}

  CWnd* m_pMainWnd = nullptr;

 protected:
  // The help command: opens the program's help file (its path with a .hlp
  // extension) for the main window.
  void OnHelp();

  const message_map& GetMessageMap() const override { return ThisMessageMap(); }
  static const message_map& ThisMessageMap();
};

// The application object, or null before it is built.
CWinApp* AfxGetApp();
// The module whose resources hold the dialog templates, strings and icons.
HINSTANCE AfxGetResourceHandle();
// The program's entry after the C runtime's: InitInstance, then ExitInstance.
int AfxWinMain();

}  // namespace win
