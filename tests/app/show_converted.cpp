// Shows the main dialog after one press of OK, for scripts/screenshot.
// Prints "ready X Y WIDTH HEIGHT" (the dialog's screen rectangle) once the
// result is painted, and ends when the file named by its argument exists, or
// after two minutes.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/tintweave_dlg.hpp"
#include "app/win32/win_app.hpp"
#include "tests/app/modal_script.hpp"

namespace {

constexpr UINT tick_ms = 50;
constexpr int ticks_allowed = 2 * 60 * 1000 / tick_ms;

CTintweaveDlg* shown = nullptr;
std::wstring done_file;
int stage = 0;
int ticks = 0;

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = shown->m_hWnd;
  if (dialog == nullptr) return;
  if (stage == 0) {
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    stage = 1;
  } else if (stage == 1) {
    ::SetForegroundWindow(dialog);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    RECT rect{};
    ::GetWindowRect(dialog, &rect);
    std::printf("ready %ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    std::fflush(stdout);
    stage = 2;
  } else if (::GetFileAttributesW(done_file.c_str()) != INVALID_FILE_ATTRIBUTES || ++ticks > ticks_allowed) {
    ::EndDialog(dialog, IDCANCEL);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: show_converted DONE-FILE\n");
    return 2;
  }
  done_file = argv[1];
  app_test::load_controls();
  CTintweaveDlg dlg;
  shown = &dlg;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, tick_ms, tick);
  dlg.DoModal();
  ::KillTimer(nullptr, timer);
  return stage == 2 ? 0 : 1;
}
