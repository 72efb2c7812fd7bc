#include "app/tintweave_app.hpp"

#include <commctrl.h>

#include "app/tintweave_dlg.hpp"

BOOL CTintweaveApp::InitInstance() {
  ::InitCommonControls();
  CWinApp::InitInstance();
  // Provides the window class of the output box (control 1001). Never freed.
  ::LoadLibraryW(L"riched20.dll");
  SetRegistryKey(L"アプリケーション ウィザードで生成されたローカル アプリケーション");

  CTintweaveDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  // The dialog was the program; no message loop follows.
  return FALSE;
}
