#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/win32/dialog.hpp"

namespace app_test {

// One step of a script; runs inside the modal loop, given the dialog's window.
using modal_step = std::function<void(HWND dialog)>;

// What DoModal returns when a script's dialogs were still up after its last
// step: they were ended by force, so a hanging case fails instead of hanging.
constexpr INT_PTR script_timed_out = 0x7E57;

// Runs `dialog` modally and plays `steps` one per timer tick, the first once
// the dialog is initialised. A tick comes only when the thread's queue is
// empty, so whatever one step posted has been handled before the next runs;
// a step that opens a nested modal box sees the next step run inside it.
// Steps post rather than send anything that starts a modal loop.
INT_PTR run_modal(win::CDialog& dialog, std::vector<modal_step> steps);

// The same for a modal run that `body` starts, stepping on whatever window
// `window` returns (nothing is played while it returns null).
void run_script(const std::function<void()>& body, std::function<HWND()> window, std::vector<modal_step> steps);

// The window of this thread with this caption, or null. (A modal box is
// shown only once its loop first finds the queue empty, so visibility is no
// sign that it is up.)
HWND find_dialog(const std::wstring& caption);

// The whole text of a window, read as the program reads its input box.
using win::window_text;

// Loads the Rich Edit 2.0 library and the common controls, as the program's
// start-up does, once per process.
void load_controls();

}  // namespace app_test
