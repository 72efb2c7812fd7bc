#include "app/tintweave_dlg.hpp"

#include <commctrl.h>
#include <richedit.h>

#include <clocale>
#include <string>

#include "app/about_dlg.hpp"
#include "app/win32/wide.hpp"
#include "app/win32/win_app.hpp"
#include "clipboard/system_clipboard.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "diagnose/console_diagnostic.hpp"

namespace {

std::wstring load_string(UINT id) {
  const wchar_t* text = nullptr;
  // A length of 0 asks for a pointer into the resource itself.
  const int length = ::LoadStringW(win::AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

}  // namespace

CTintweaveDlg::CTintweaveDlg(win::CWnd* parent)
    : CDialog(IDD, parent), m_icon(::LoadIconW(win::AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

const win::message_map& CTintweaveDlg::ThisMessageMap() {
  static constexpr win::message_entry entries[] = {
      win::on_sys_command<&CTintweaveDlg::OnSysCommand>(),
      win::on_paint<&CTintweaveDlg::OnPaint>(),
      win::on_query_drag_icon<&CTintweaveDlg::OnQueryDragIcon>(),
      win::on_command<&CTintweaveDlg::OnConvert>(IDOK, BN_CLICKED),
      win::on_command<&CTintweaveDlg::OnEditCopy>(ID_EDIT_COPY, 0),
      win::on_command<&CTintweaveDlg::OnEditSelectAll>(ID_EDIT_SELECT_ALL, 0),
  };
  static const win::message_map map{&CDialog::ThisMessageMap(), entries};
  return map;
}

void CTintweaveDlg::DoDataExchange(win::CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  win::DDX_Control(pDX, IDC_OUTPUT, m_output);
}

BOOL CTintweaveDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The system uses the low four bits of system commands and ids from 0xF000.
  static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX && IDM_ABOUTBOX < 0xF000);
  win::CMenu sys_menu = GetSystemMenu(FALSE);
  if (sys_menu.m_hMenu != nullptr) {
    const std::wstring about = load_string(IDS_ABOUTBOX);
    if (!about.empty()) {
      sys_menu.AppendMenu(MF_SEPARATOR);
      sys_menu.AppendMenu(MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
  }

  SetIcon(m_icon, TRUE);
  SetIcon(m_icon, FALSE);

  // Both boxes take as much text as memory allows: by default an edit box
  // stops at 30,000 characters and a Rich Edit box at 32,767, which would cut
  // a long markup when pasted, and its rendering when inserted.
  SendDlgItemMessage(IDC_INPUT, EM_SETLIMITTEXT, 0, 0);
  SendDlgItemMessage(IDC_OUTPUT, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);

  for (const int box : {IDC_INPUT, IDC_OUTPUT}) {
    ::SetWindowSubclass(GetDlgItem(box), BoxProc, static_cast<UINT_PTR>(box), reinterpret_cast<DWORD_PTR>(this));
  }

  const std::wstring sample = win::to_wstring(tintweave::sample_document);
  // For code loaded into the process that converts through the C runtime's
  // locale; nothing of ours does (the console writer encodes for itself).
  std::setlocale(LC_ALL, "japanese");
  SetDlgItemText(IDC_INPUT, sample.c_str());
  return TRUE;
}

void CTintweaveDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CTintweaveDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  // Minimised: draw the icon centred in the client area.
  win::CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int cxIcon = ::GetSystemMetrics(SM_CXICON);
  const int cyIcon = ::GetSystemMetrics(SM_CYICON);
  const RECT rect = GetClientRect();
  const int x = (rect.right - rect.left - cxIcon + 1) / 2;
  const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
  dc.DrawIcon(x, y, m_icon);
}

HCURSOR CTintweaveDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_icon); }

void CTintweaveDlg::OnConvert() {
  const std::wstring text = GetDlgItemText(IDC_INPUT);
  tintweave::convert_markup(win::to_wide_string(text), m_output);
  tintweave::diagnose::write_stop_diagnostic(tintweave::standard_console(), win::to_wide_string(text), "<input>");
}

void CTintweaveDlg::OnEditCopy() {
  const tintweave::richtext::document selected = m_output.GetSelectedDocument();
  if (selected.length() == 0) return;
  std::string error;
  if (!tintweave::clipboard::put_on_clipboard(tintweave::clipboard::make_rich_copy(selected), error)) {
    ::MessageBeep(MB_ICONWARNING);
  }
}

void CTintweaveDlg::OnEditSelectAll() { m_output.SendMessage(EM_SETSEL, 0, -1); }

void CTintweaveDlg::ShowOutputMenu(LPARAM point) {
  HMENU menus = ::LoadMenuW(win::AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_OUTPUT_MENU));
  if (menus == nullptr) return;
  HMENU menu = ::GetSubMenu(menus, 0);
  CHARRANGE selection{};
  m_output.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  ::EnableMenuItem(menu, ID_EDIT_COPY, MF_BYCOMMAND | (selection.cpMin < selection.cpMax ? MF_ENABLED : MF_GRAYED));
  POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  if (point == -1) {
    // From the keyboard (Shift+F10, the menu key): at the box's top left corner.
    at = {0, 0};
    ::ClientToScreen(m_output.m_hWnd, &at);
  }
  // The chosen command comes to the dialog as WM_COMMAND.
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menus);
}

LRESULT CALLBACK CTintweaveDlg::BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR dialog) {
  auto* self = reinterpret_cast<CTintweaveDlg*>(dialog);
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool output = id == IDC_OUTPUT;
  switch (message) {
    case WM_KEYDOWN:
      if (ctrl && wParam == 'A') {
        ::SendMessageW(box, EM_SETSEL, 0, -1);
        return 0;
      }
      if (output && ctrl && (wParam == 'C' || wParam == VK_INSERT)) {
        self->OnEditCopy();
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters Ctrl+A and Ctrl+C type: handled as keys above.
      if (wParam == 0x01 || (output && wParam == 0x03)) return 0;
      break;
    case WM_COPY:
      if (output) {
        self->OnEditCopy();
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      if (output) {
        self->ShowOutputMenu(lParam);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(box, BoxProc, id);
      break;
  }
  return ::DefSubclassProc(box, message, wParam, lParam);
}
