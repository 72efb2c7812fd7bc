#pragma once

#include <windows.h>

#include <exception>

#include "app/win32/window.hpp"

namespace win {

// One data exchange between a dialog and its members. The only exchange this
// layer has binds controls, which goes one way, so there is no direction.
class CDataExchange {
 public:
  explicit CDataExchange(CWnd* dialog) : m_pDlgWnd(dialog) {}

  CWnd* m_pDlgWnd;
};

// Binds the dialog's control `id` to `control`, which then speaks to it.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

// A dialog from a template in the program's resources, run modally through
// DialogBoxParamW. Messages reach the most derived message table first; a
// command that no table of the dialog handles goes on to the application's.
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT template_id, CWnd* parent = nullptr) : m_nIDTemplate(template_id), m_pParentWnd(parent) {}

  // Shows the dialog and returns when it has ended: the value given to
  // EndDialog, or -1 if the dialog could not be created. An exception that a
  // handler threw ends the dialog and is rethrown here.
  INT_PTR DoModal();
  void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

 protected:
  // WM_INITDIALOG: runs the data exchange, which binds the controls. True
  // gives the focus to the first tab stop.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange*) {}
  virtual void OnOK();
  virtual void OnCancel();

  const message_map& GetMessageMap() const override { return ThisMessageMap(); }
  static const message_map& ThisMessageMap();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  std::exception_ptr m_error;
};

}  // namespace win
