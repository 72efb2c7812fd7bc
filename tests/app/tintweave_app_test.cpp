// The program's start-up, run as the entry runs it.
#include "app/tintweave_app.hpp"

#include <gtest/gtest.h>

#include "tests/app/modal_script.hpp"

namespace {

TEST(tintweave_app, start_up_loads_rich_edit_runs_the_main_dialog_and_ends_with_it) {
  CTintweaveApp app;
  // Starts at a value the run has to overwrite, so the 0 checked at the end is AfxWinMain's own
  // result.
  int exit_code = -1;
  // The script gets a getter for the dialog, not a handle: there is no window until the app has
  // set m_pMainWnd.
  app_test::run_script([&] { exit_code = win::AfxWinMain(); },
                       [&] { return app.m_pMainWnd != nullptr ? app.m_pMainWnd->m_hWnd : nullptr; }, {[&](HWND dialog) {
                         EXPECT_EQ(app_test::window_text(dialog), L"Tintweave");
                         EXPECT_NE(::GetModuleHandleW(L"riched20.dll"), nullptr);
                         ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                       }});
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
