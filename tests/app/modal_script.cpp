/*
 * Plays a list of steps against a modal dialog while the call that opened it is still blocking.
 * run_script keeps the state on its stack, publishes it through a thread-local pointer and starts
 * a timer, whose callback the modal loop itself dispatches. Each tick runs at most one step; once
 * the steps are used up, ticks are counted and the thread's dialogs are finally ended. Scripts on
 * one thread must not overlap, because they share that single pointer.
 */
#include "tests/app/modal_script.hpp"

#include <commctrl.h>

namespace app_test {
namespace {

// Ticks after the last step before the script's dialogs are ended by force.
constexpr int idle_ticks_allowed = 200;
// With 200 idle ticks allowed, the 201st ends the dialogs: about 201 * 20 ms, or four seconds,
// after the last step, and later if the queue is busy.
constexpr UINT tick_ms = 20;

struct script_state {
  std::function<HWND()> window;
  std::vector<modal_step> steps;
  std::size_t next = 0;
  int idle_ticks = 0;
  bool busy = false;
};

thread_local script_state* running = nullptr;

BOOL CALLBACK end_dialog(HWND window, LPARAM) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  // #32770 is the system's window class for dialogs, so other windows of the thread are left
  // alone. Enumeration goes on after a match so that nested boxes are ended too.
  if (std::wstring(name) == L"#32770") ::EndDialog(window, script_timed_out);
  return TRUE;
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  script_state* state = running;
  // A step that pumps messages can cause another tick before it returns; busy turns that tick
  // away, so steps never overlap.
  if (state == nullptr || state->busy) return;
  HWND window = state->window();
  // A tick without a window neither uses up a step nor counts as idle.
  if (window == nullptr) return;
  state->busy = true;
  if (state->next < state->steps.size()) {
    state->steps[state->next++](window);
  } else if (++state->idle_ticks > idle_ticks_allowed) {
    ::EnumThreadWindows(::GetCurrentThreadId(), end_dialog, 0);
  }
  state->busy = false;
}

struct find_request {
  const std::wstring* caption;
  HWND found;
};

BOOL CALLBACK match_caption(HWND window, LPARAM lParam) {
  auto* request = reinterpret_cast<find_request*>(lParam);
  if (window_text(window) == *request->caption) {
    request->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void run_script(const std::function<void()>& body, std::function<HWND()> window, std::vector<modal_step> steps) {
  script_state state{std::move(window), std::move(steps)};
  running = &state;
  // A timer without a window posts to the thread's queue, so whichever modal loop is running,
  // nested ones included, dispatches it to tick.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, tick_ms, tick);
  // Runs on a normal return and when body throws alike. Without it the timer would go on firing
  // and running would point at a state that has left the stack.
  struct cleanup {
    UINT_PTR timer;
    ~cleanup() {
      ::KillTimer(nullptr, timer);
      running = nullptr;
    }
  } guard{timer};
  body();
}

INT_PTR run_modal(win::CDialog& dialog, std::vector<modal_step> steps) {
  INT_PTR result = 0;
  // m_hWnd is read afresh on every tick, since it changes while DoModal is running.
  run_script([&] { result = dialog.DoModal(); }, [&] { return dialog.m_hWnd; }, std::move(steps));
  return result;
}

HWND find_dialog(const std::wstring& caption) {
  find_request request{&caption, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), match_caption, reinterpret_cast<LPARAM>(&request));
  return request.found;
}

void load_controls() {
  static const bool loaded = [] {
    ::InitCommonControls();
    return ::LoadLibraryW(L"riched20.dll") != nullptr;
  }();
  (void)loaded;
}

}  // namespace app_test
