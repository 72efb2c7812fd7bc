#include "app/win32/dialog.hpp"

#include <utility>

#include "app/win32/win_app.hpp"

namespace win {

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) { control.Attach(pDX->m_pDlgWnd->GetDlgItem(id)); }

INT_PTR CDialog::DoModal() {
  m_error = nullptr;
  // Without a parent the dialog is owned by the active window, as a modal
  // box should be, so that window stays disabled while this one is up.
  HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  const INT_PTR result = ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner,
                                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  m_hWnd = nullptr;
  if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
  return result;
}

BOOL CDialog::OnInitDialog() {
  CDataExchange exchange(this);
  DoDataExchange(&exchange);
  return TRUE;
}

// No member holds a control's value, so there is nothing to take back first.
void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

const message_map& CDialog::ThisMessageMap() {
  static constexpr message_entry entries[] = {
      on_command<&CDialog::OnOK>(IDOK),
      on_command<&CDialog::OnCancel>(IDCANCEL),
  };
  static const message_map map{&CWnd::ThisMessageMap(), entries};
  return map;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    dialog->m_hWnd = window;
  } else {
    dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  }
  // Messages sent during creation, before WM_INITDIALOG, have no object yet.
  if (dialog == nullptr) return FALSE;
  // No exception may unwind through the dialog manager: keep the first one,
  // end the dialog and let DoModal rethrow it.
  try {
    return dialog->WindowProc(message, wParam, lParam);
  } catch (...) {
    if (!dialog->m_error) dialog->m_error = std::current_exception();
    ::EndDialog(window, -1);
    return FALSE;
  }
}

INT_PTR CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  INT_PTR result = 0;
  if (Dispatch(message, wParam, lParam, result)) {
    // The dialog manager takes most results from DWLP_MSGRESULT and only a
    // few (WM_QUERYDRAGICON among them) as the procedure's return value.
    if (message != WM_QUERYDRAGICON) ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
    return result;
  }
  if (message == WM_COMMAND) {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) return TRUE;
  }
  return FALSE;
}

}  // namespace win
