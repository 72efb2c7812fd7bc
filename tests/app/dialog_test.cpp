// The class layer's dialog machinery: what the dialogs of the program rely on
// beyond their own handlers.
#include "app/win32/dialog.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/about_dlg.hpp"
#include "app/win32/win_app.hpp"
#include "tests/app/modal_script.hpp"

namespace {

using app_test::run_modal;

// Borrows the about box's template, so the test needs no resource of its own. While armed is true
// OnOK throws before the base handler can end the dialog; with it false the same object closes
// normally.
class throwing_dialog : public win::CDialog {
 public:
  throwing_dialog() : CDialog(IDD_ABOUTBOX) {}
  bool armed = true;

 protected:
  void OnOK() override {
    if (armed) throw std::runtime_error("thrown by OnOK");
    CDialog::OnOK();
  }
};

TEST(dialog, exception_from_a_handler_ends_the_dialog_and_leaves_DoModal) {
  throwing_dialog dlg;
  // Posting lets the step return first, so OnOK runs from the modal loop and its exception has to
  // travel out through DoModal, not through the timer callback.
  const auto press_ok = [](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); };
  try {
    run_modal(dlg, {press_ok});
    ADD_FAILURE() << "DoModal returned normally";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "thrown by OnOK");
  }
  // run_modal takes a non-null m_hWnd as the sign that the window is up, so a handle left over
  // here would let the second run play its step on a dead window.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  // The object can run again, and the old exception does not come back.
  dlg.armed = false;
  EXPECT_EQ(run_modal(dlg, {press_ok}), IDOK);
}

// An application whose table records the help command.
class recording_app : public win::CWinApp {
 public:
  int help_commands = 0;

 protected:
  void OnRecordHelp() { ++help_commands; }
  const win::message_map& GetMessageMap() const override { return ThisMessageMap(); }
  // The table is chained to CWinApp's own, so commands without an entry here still have the base
  // application's table to fall back on.
  static const win::message_map& ThisMessageMap() {
    static constexpr win::message_entry entries[] = {
        win::on_command<&recording_app::OnRecordHelp>(win::ID_HELP, 0),
    };
    static const win::message_map map{&CWinApp::ThisMessageMap(), entries};
    return map;
  }
};

TEST(dialog, commands_that_no_dialog_table_handles_go_to_the_application) {
  // The application object is never handed to the dialog, so the help command has to reach it by
  // the class layer's own routing.
  recording_app app;
  CAboutDlg about;
  const INT_PTR result = run_modal(about, {
                                              [](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, win::ID_HELP, 0); },
                                              [&](HWND dialog) {
                                                // This step runs on a later tick than the one that
                                                // posted the help command, so the count is already
                                                // up to date. Visibility then shows that the command
                                                // did not close the dialog.
                                                EXPECT_EQ(app.help_commands, 1);
                                                EXPECT_TRUE(::IsWindowVisible(dialog));
                                                ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                                              },
                                          });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(app.help_commands, 1) << "OK reached the application too";
}

}  // namespace
