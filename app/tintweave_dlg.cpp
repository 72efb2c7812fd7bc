#include "app/tintweave_dlg.hpp"

#include <commctrl.h>
#include <richedit.h>

#include <clocale>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "app/about_dlg.hpp"
#include "app/win32/wide.hpp"
#include "app/win32/win_app.hpp"
#include "clipboard/system_clipboard.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "diagnose/console_diagnostic.hpp"
#include "richtext/document.hpp"

namespace {

std::wstring load_string(UINT id) {
  const wchar_t* text = nullptr;
  // A length of 0 asks for a pointer into the resource itself.
  const int length = ::LoadStringW(win::AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

// Up to this many units of markup the box takes the renderer's operations
// one by one; beyond, they fill a document that the box takes in one stream.
// Under Wine each operation walks the text before it: one by one, 40,000
// units took 0.5 s and 160,000 took 4 s; streamed, 160,000 took 0.2 s and
// 1,000,000 took 0.8 s.
constexpr std::size_t operations_limit = 16384;

// Posted by a long conversion's thread when it is done.
constexpr UINT WM_CONVERTED = WM_APP + 1;

// The report and trace of a long conversion: to standard output until the
// dialog asks it to stop, then nowhere, so that not a line more goes out
// while the stages come to their next look at the stop.
class abandonable_console final : public tintweave::console_writer {
 public:
  abandonable_console(tintweave::console_writer& out, const tintweave::conversion_stop& abandoned)
      : out_(out), abandoned_(abandoned) {}
  void write_narrow(std::string_view text) override {
    if (!abandoned_.requested()) out_.write_narrow(text);
  }
  void write_wide(tintweave::wide_view text) override {
    if (!abandoned_.requested()) out_.write_wide(text);
  }
  void flush() override { out_.flush(); }
  bool enabled() const override { return !abandoned_.requested() && out_.enabled(); }
  bool wide_is_utf8() const override { return out_.wide_is_utf8(); }

 private:
  tintweave::console_writer& out_;
  const tintweave::conversion_stop& abandoned_;
};

}  // namespace

struct CTintweaveDlg::conversion {
  tintweave::wide_string markup;
  tintweave::richtext::document rendered;
  tintweave::conversion_stop stop;
  bool focus_lent = false;  // OK's focus, given to the markup's box meanwhile
  std::thread worker;

  // Each stage looks at the stop within milliseconds of work, so the wait
  // is short at any size.
  ~conversion() {
    stop.request();
    if (worker.joinable()) worker.join();
  }
};

CTintweaveDlg::CTintweaveDlg(win::CWnd* parent)
    : CDialog(IDD, parent),
      m_report(&tintweave::standard_console()),
      m_icon(::LoadIconW(win::AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

CTintweaveDlg::~CTintweaveDlg() = default;

const win::message_map& CTintweaveDlg::ThisMessageMap() {
  static constexpr win::message_entry entries[] = {
      win::on_sys_command<&CTintweaveDlg::OnSysCommand>(),
      win::on_paint<&CTintweaveDlg::OnPaint>(),
      win::on_query_drag_icon<&CTintweaveDlg::OnQueryDragIcon>(),
      win::on_command<&CTintweaveDlg::OnConvert>(IDOK, BN_CLICKED),
      win::on_message<&CTintweaveDlg::OnConverted>(WM_CONVERTED),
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
  if (m_conversion) return;
  tintweave::wide_string markup = win::to_wide_string(GetDlgItemText(IDC_INPUT));
  if (markup.size() <= operations_limit) {
    {
      const win::quiet_box quiet(m_output);
      tintweave::convert_markup(markup, m_output, *m_report);
    }
    tintweave::diagnose::write_stop_diagnostic(*m_report, markup, "<input>");
    return;
  }
  m_conversion = std::make_unique<conversion>();
  conversion& job = *m_conversion;
  job.markup = std::move(markup);
  HWND ok = GetDlgItem(IDOK);
  // A disabled OK would keep the keyboard's focus nowhere, and Escape with
  // it: the markup's box takes it meanwhile (not through the dialog manager,
  // which would select the whole markup).
  job.focus_lent = ::GetFocus() == ok;
  if (job.focus_lent) ::SetFocus(GetDlgItem(IDC_INPUT));
  ::EnableWindow(ok, FALSE);
  if (::GetFocus() == nullptr) {
    job.focus_lent = true;
    ::SetFocus(GetDlgItem(IDC_INPUT));
  }
  HWND dialog = m_hWnd;
  job.worker = std::thread([&job, dialog, out = m_report] {
    abandonable_console report(*out, job.stop);
    try {
      tintweave::convert_markup(job.markup, job.rendered, report, {.stop = &job.stop});
    } catch (const tintweave::conversion_stopped&) {
      return;  // the dialog let it go and waits for nothing more
    } catch (const std::exception&) {
      // Memory ran out, or a limit of the document's: the box then shows
      // what was rendered before it, as the thread must not end by throwing.
    }
    ::PostMessageW(dialog, WM_CONVERTED, 0, 0);
  });
}

void CTintweaveDlg::OnConverted() {
  if (!m_conversion) return;
  const std::unique_ptr<conversion> done = std::move(m_conversion);
  done->worker.join();
  {
    const win::quiet_box quiet(m_output);
    m_output.Load(done->rendered);
  }
  tintweave::diagnose::write_stop_diagnostic(*m_report, done->markup, "<input>");
  HWND ok = GetDlgItem(IDOK);
  ::EnableWindow(ok, TRUE);
  // The focus taken from OK goes back, as after a short conversion, unless
  // the user put it elsewhere meanwhile.
  HWND focus = ::GetFocus();
  if (focus == nullptr || (done->focus_lent && focus == GetDlgItem(IDC_INPUT))) ::SetFocus(ok);
}

void CTintweaveDlg::OnCancel() {
  m_conversion.reset();
  CDialog::OnCancel();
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
