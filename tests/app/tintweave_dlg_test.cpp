// The main dialog, driven in process against Wine's real controls.
#include "app/tintweave_dlg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/resource.h"
#include "console/console_writer.hpp"
#include "convert/sample_document.hpp"
#include "tests/app/modal_script.hpp"
#include "tests/app/rich_edit_probe.hpp"

namespace {

using app_test::modal_step;
using app_test::run_modal;

// The title by which the about box is found; the menu item's text adds a mnemonic and dots to it.
const std::wstring about_caption = L"バージョン情報 Tintweave";

constexpr DWORD S = CFE_STRIKEOUT, B = CFE_BOLD, I = CFE_ITALIC, U = CFE_UNDERLINE;
// A COLORREF is 0x00BBGGRR, with red in the lowest byte, so 0x0000FF is red and not blue.
constexpr COLORREF black = 0x000000, red = 0x0000FF, green = 0x008000;

// One run of the rendered sample; paragraph breaks as the control stores them.
struct expected_run {
  std::wstring text;
  // Compared for equality within effect_bits, so an effect not named here must be off.
  DWORD effects;
  COLORREF color;
};

// In order and without gaps: the texts joined are the whole output, and a run starts where the
// lengths before it add up to. The leading 0 is [0, 1), the first struck character [1, 2), and
// italic with its break [6, 13). A break has a run of its own where its format differs from the
// text before it, as after the bold words.
const std::vector<expected_run> sample_rendering = {
    {L"0", 0, black},
    {L"赤", S, red},
    {L"緑", S, green},
    {L"赤", S, red},
    {L"！", S | B, red},
    {L"\r", 0, red},
    {L"italic\r", I, red},
    {L"italic-underline\r", I | U, red},
    {L"bold-italic-underline", I | U | B, red},
    {L"\r", I | U, red},
    {L"\r", 0, red},
    {L"1\r", 0, black},
};

// CFE_AUTOCOLOR is left out, as it is checked on its own.
constexpr DWORD effect_bits = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
// A bit missing from dwMask means that the property varies in the range, and then the matching
// field says nothing about the whole run. All of these must be there before the values count.
constexpr DWORD checked_mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE;

HWND output_of(HWND dialog) { return ::GetDlgItem(dialog, IDC_OUTPUT); }

// Checks the output box against the sample's rendering, run by run.
void expect_sample_rendering(HWND dialog, const char* when) {
  HWND output = output_of(dialog);
  std::wstring text;
  for (const expected_run& run : sample_rendering) text += run.text;
  // The positions below hold only if the text matches. On a mismatch the format checks still run,
  // so read this failure first.
  EXPECT_EQ(app_test::stored_text(output), text) << when;

  LONG position = 0;
  for (std::size_t i = 0; i < sample_rendering.size(); ++i) {
    const expected_run& run = sample_rendering[i];
    const LONG end = position + static_cast<LONG>(run.text.size());
    const CHARFORMAT2W format = app_test::range_format(output, position, end);
    SCOPED_TRACE(::testing::Message() << when << ", run " << i << " [" << position << ", " << end << ")");
    EXPECT_EQ(format.dwMask & checked_mask, checked_mask) << "a property varies inside the run";
    EXPECT_EQ(format.dwEffects & effect_bits, run.effects);
    // With this effect set the control would ignore crTextColor and draw in the system's text
    // colour, so black has to be an explicit black.
    EXPECT_EQ(format.dwEffects & CFE_AUTOCOLOR, 0u);
    EXPECT_EQ(format.crTextColor, run.color);
    // yHeight is in twips, a twentieth of a point: 280 is 14 points.
    EXPECT_EQ(format.yHeight, 280);
    EXPECT_EQ(format.bCharSet, DEFAULT_CHARSET);
    position = end;
  }
}

// Posted, not sent, so the step returns first and the click is handled from the message queue.
void post_click(HWND dialog, int id) { ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

class tintweave_dialog : public ::testing::Test {
 protected:
  // Runs once for the suite, ahead of its first dialog.
  static void SetUpTestSuite() { app_test::load_controls(); }
  CTintweaveDlg dlg;
};

TEST_F(tintweave_dialog, starts_with_the_sample_document_an_empty_output_and_focus_on_ok) {
  const INT_PTR result =
      run_modal(dlg, {[](HWND dialog) {
                  // The sample is made of char16_t and window text of wchar_t, so the sample is
                  // copied unit by unit to compare them.
                  EXPECT_EQ(app_test::window_text(::GetDlgItem(dialog, IDC_INPUT)),
                            std::wstring(tintweave::sample_document.begin(), tintweave::sample_document.end()));
                  EXPECT_EQ(::GetWindowTextLengthW(output_of(dialog)), 0);
                  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog, IDOK));
                  post_click(dialog, IDCANCEL);
                }});
  EXPECT_EQ(result, IDCANCEL);
}

// The second conversion starts from a box holding other text, so its result matches only if the
// old content is replaced and the typed format leaves no trace.
TEST_F(tintweave_dialog, ok_renders_the_sample_replaces_on_every_press_and_keeps_the_dialog_open) {
  const INT_PTR result = run_modal(dlg, {
                                            [](HWND dialog) { post_click(dialog, IDOK); },
                                            [](HWND dialog) {
                                              EXPECT_TRUE(::IsWindowVisible(dialog)) << "OK closed the dialog";
                                              expect_sample_rendering(dialog, "first OK");
                                              // Edits in the output box are discarded by the next conversion.
                                              ::SetWindowTextW(output_of(dialog), L"typed by the user");
                                              // Enter on the focused default button is OK again.
                                              ::PostMessageW(::GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_RETURN, 0);
                                            },
                                            [](HWND dialog) {
                                              EXPECT_TRUE(::IsWindowVisible(dialog)) << "OK closed the dialog";
                                              expect_sample_rendering(dialog, "second OK");
                                              post_click(dialog, IDCANCEL);
                                            },
                                        });
  EXPECT_EQ(result, IDCANCEL);
}

// Both boxes hold more than the controls' default 32,767 characters: a long
// markup is converted whole, not cut where the output box stops taking text.
TEST_F(tintweave_dialog, long_markup_is_converted_whole) {
  // About three times the default limit.
  constexpr int run_length = 100000;
  run_modal(dlg, {
                     [](HWND dialog) {
                       // The y lands at index 100000, far past the default limit, so finding it
                       // there in bold shows that the end arrived with its format.
                       const std::wstring markup = std::wstring(run_length, L'x') + L"<b>y</b>";
                       ::SetDlgItemTextW(dialog, IDC_INPUT, markup.c_str());
                       // Text set by the program is not bound by the limit on what a user can
                       // enter, so filling the box proves nothing about pasting and the limit is
                       // asked for itself.
                       EXPECT_GE(::SendDlgItemMessageW(dialog, IDC_INPUT, EM_GETLIMITTEXT, 0, 0), 1 << 30)
                           << "pasting a long markup would be cut";
                       EXPECT_GE(::SendDlgItemMessageW(dialog, IDC_OUTPUT, EM_GETLIMITTEXT, 0, 0), 1 << 30)
                           << "the output box would stop taking the rendered text";
                       post_click(dialog, IDOK);
                     },
                     [](HWND dialog) {
                       // The x characters and the y; the tags leave nothing in the output.
                       EXPECT_EQ(::GetWindowTextLengthW(output_of(dialog)), run_length + 1);
                       const CHARFORMAT2W last = app_test::range_format(output_of(dialog), run_length, run_length + 1);
                       EXPECT_EQ(last.dwEffects & CFE_BOLD, static_cast<DWORD>(CFE_BOLD)) << "the bold y arrived";
                       post_click(dialog, IDCANCEL);
                     },
                 });
}

// A paste of 10 MB: mixed text with CR LF, Japanese and nested elements,
// ending with a bold run.
std::wstring ten_megabytes() {
  // 159 UTF-16 units with the tags, and 56 characters once rendered, CR LF counted as one.
  const std::wstring unit =
      L"<font color=\"#c00000\">赤い<b>太字 and <i>italic</i></b></font> plain text, <u>underlined <s>struck</s></u>"
      L"\r\n<font color=navy>navy <b><i><u>deep</u></i></b></font> ";
  // UTF-8 bytes of one unit: ASCII one each, the four Japanese characters three.
  constexpr std::size_t japanese = 4;
  // size() counts a Japanese character once, and UTF-8 needs two bytes more for it: 159 + 8 = 167.
  const std::size_t unit_bytes = unit.size() + 2 * japanese;
  std::wstring markup;
  // The division rounds down, to 62788 units, and the loop needs one more to reach 10 MB: 62789 *
  // 167 = 10485763. The extra unit.size() makes room for it, so the loop does not reallocate.
  markup.reserve((10u << 20) / unit_bytes * unit.size() + unit.size() + 16);
  while (markup.size() / unit.size() * unit_bytes < (10u << 20)) markup += unit;
  return markup + L"<b>end</b>";
}

// The report and trace of a long conversion counted, not kept: they come to
// some 80 MB.
class counting_console final : public tintweave::console_writer {
 public:
  void write_narrow(std::string_view text) override {
    bytes += text.size();
    // Only a write of exactly this text counts, and once set the flag stays set whatever follows.
    finished = finished || text == "stopped at : ";  // the report's last line, written on its own
  }
  void write_wide(tintweave::wide_view text) override { bytes += text.size(); }
  // The lengths of all writes added up, wide text in UTF-16 units.
  std::size_t bytes = 0;
  bool finished = false;
};

// Redirects the dialog's report to a counter that can be read after the dialog has ended. The
// report member is destroyed before the base class part, so the base destructor must not write
// through m_report.
class counted_dialog : public CTintweaveDlg {
 public:
  counted_dialog() { m_report = &report; }
  counting_console report;
};

// Runs the queue until OK is enabled again, for at most `limit_ms`.
bool wait_for_ok(HWND dialog, DWORD limit_ms) {
  const DWORD start = ::GetTickCount();
  // OK being enabled is the sign that no conversion is running. If it is enabled at the start, the
  // call returns true without handling a message.
  while (!::IsWindowEnabled(::GetDlgItem(dialog, IDOK))) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (::GetTickCount() - start > limit_ms) return false;
    MSG message;
    // The calling step holds up the dialog's own loop until it returns, so the dialog's messages
    // have to be dispatched here or the wait would starve them.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  }
  return true;
}

TEST(tintweave_dialog_long, a_ten_megabyte_paste_converts_whole_and_the_dialog_answers_meanwhile) {
  // This test needs a counted_dialog and does without the fixture, so it loads the controls
  // itself.
  app_test::load_controls();
  const std::wstring markup = ten_megabytes();
  counted_dialog dlg;
  const INT_PTR result = run_modal(
      dlg, {
               [&](HWND dialog) {
                 ::SetDlgItemTextW(dialog, IDC_INPUT, markup.c_str());
                 post_click(dialog, IDOK);
               },
               [](HWND dialog) {
                 // This step runs only when the dialog's queue is idle: the conversion is under way meanwhile.
                 EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK))) << "the dialog was held until done";
                 // Generous: about 6 s here under Wine, where the operations one by one took hours.
                 ASSERT_TRUE(wait_for_ok(dialog, 300000)) << "the conversion did not end";
                 HWND output = output_of(dialog);
                 // In the control's own positions, a paragraph break one character.
                 GETTEXTLENGTHEX characters{GTL_NUMCHARS | GTL_PRECISE, 1200};
                 // Only the length is fetched; stored_text would copy the whole text for the sake
                 // of its last three characters.
                 const LONG length = static_cast<LONG>(
                     ::SendMessageW(output, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&characters), 0));
                 // The expected length is 62789 * 56 + 3 = 3516187, so a text cut well short fails
                 // here. It also keeps length - 3 from going below zero.
                 ASSERT_GT(length, 3000000);
                 const CHARFORMAT2W last = app_test::range_format(output, length - 3, length);
                 // Bold must be uniform over the three characters before the effect bit below can
                 // speak for all of them.
                 EXPECT_EQ(last.dwMask & CFM_BOLD, static_cast<DWORD>(CFM_BOLD));
                 EXPECT_EQ(last.dwEffects & effect_bits, static_cast<DWORD>(CFE_BOLD)) << "the last run's format";
                 // Three characters and the terminating null that EM_GETTEXTRANGE adds.
                 wchar_t tail[4] = {};
                 TEXTRANGEW range{{length - 3, length}, tail};
                 ::SendMessageW(output, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
                 EXPECT_EQ(std::wstring(tail), L"end");
                 // OK was disabled during the conversion, and a disabled button takes no keys, so
                 // the focus has to be back on it for Enter to work again.
                 EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog, IDOK));
                 post_click(dialog, IDCANCEL);
               },
           });
  EXPECT_EQ(result, IDCANCEL);
  // The report holds the input and more.
  EXPECT_GT(dlg.report.bytes, markup.size());
  // The dialog object outlives its window, so the counters can still be read here.
  EXPECT_TRUE(dlg.report.finished);
}

// The ways to end the dialog during a conversion: Cancel, Escape (where
// the keyboard's focus is) and the close box.
struct ending {
  const char* name;
  // Must only post its message and return, so that the time is noted before the dialog acts on it.
  void (*act)(HWND dialog);
};
const ending endings_of_a_conversion[] = {
    {"Cancel button",
     [](HWND dialog) {
       ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
     }},
    {"Escape key",
     [](HWND) {
       // OK is disabled at this point, so the focus must be on some other window for Escape to
       // arrive. The key is posted there, as the keyboard would deliver it, and the modal loop's
       // dialog key handling turns it into IDCANCEL.
       HWND focus = ::GetFocus();
       ASSERT_NE(focus, nullptr) << "the keys go nowhere";
       ::PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0);
     }},
    {"close box", [](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

// What the conversion of ten_megabytes() takes under Wine (6 s here), and
// more than stopping it may.
constexpr DWORD stop_limit_ms = 5000;

// Each ending stops the conversion under way: the dialog ends within a few
// seconds, long before the conversion would, and the report is unfinished.
TEST(tintweave_dialog_long, cancel_escape_and_the_close_box_stop_a_long_conversion) {
  app_test::load_controls();
  const std::wstring markup = ten_megabytes();
  for (const ending& e : endings_of_a_conversion) {
    // A new dialog and counter for each ending, so finished starts out false.
    counted_dialog dlg;
    DWORD asked = 0;
    const INT_PTR result = run_modal(dlg, {
                                              [&](HWND dialog) {
                                                ::SetDlgItemTextW(dialog, IDC_INPUT, markup.c_str());
                                                post_click(dialog, IDOK);
                                              },
                                              [&](HWND dialog) {
                                                // Were the conversion already over, there would be
                                                // nothing to stop and the time taken would prove
                                                // nothing.
                                                EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
                                                e.act(dialog);
                                                // Taken once the request is posted, so filling the
                                                // input box and starting the conversion are not part
                                                // of the time.
                                                asked = ::GetTickCount();
                                              },
                                          });
    // Measured after run_modal has returned, so taking the dialog down counts too.
    const DWORD took = ::GetTickCount() - asked;
    EXPECT_EQ(result, IDCANCEL) << e.name;
    EXPECT_LT(took, stop_limit_ms) << e.name;
    // The report's last line was not written: the conversion was cut short and did not just end
    // quickly.
    EXPECT_FALSE(dlg.report.finished) << e.name;
  }
}

// The same three endings with no conversion running. The local struct and table hide nothing the
// loop needs from the ones above; here Cancel is clicked through its button.
TEST_F(tintweave_dialog, cancel_escape_and_the_close_box_end_it) {
  struct ending {
    const char* name;
    void (*act)(HWND dialog);
  };
  const ending endings[] = {
      {"Cancel button", [](HWND dialog) { post_click(dialog, IDCANCEL); }},
      {"Escape key", [](HWND) { ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"close box", [](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const ending& e : endings) {
    CTintweaveDlg dialog;
    EXPECT_EQ(run_modal(dialog, {e.act}), IDCANCEL) << e.name;
  }
}

TEST_F(tintweave_dialog, system_menu_ends_with_a_separator_and_the_about_item) {
  run_modal(dlg, {[](HWND dialog) {
              // FALSE returns the window's own copy of the menu, with the added items; TRUE would
              // reset it to the default one.
              HMENU menu = ::GetSystemMenu(dialog, FALSE);
              ASSERT_NE(menu, nullptr);
              const int count = ::GetMenuItemCount(menu);
              // Keeps the positions count - 2 and count - 1 valid; a failed count is -1 and stops
              // here too.
              ASSERT_GE(count, 2);
              MENUITEMINFOW separator{};
              separator.cbSize = sizeof separator;
              // Asks for fType alone, the one field read below.
              separator.fMask = MIIM_FTYPE;
              ::GetMenuItemInfoW(menu, static_cast<UINT>(count - 2), TRUE, &separator);
              EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
              EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
              wchar_t text[64] = {};
              ::GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
              // The menu string keeps the ampersand that marks the mnemonic.
              EXPECT_EQ(std::wstring(text), L"バージョン情報 Tintweave(&A)...");
              post_click(dialog, IDCANCEL);
            }});
}

// Posts system command `id`, then checks whether the about box came up and
// closes it if so.
void about_steps(std::vector<modal_step>& steps, UINT id, bool opens) {
  // The steps run after this function has returned, so id and opens are captured by value.
  steps.push_back([id](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, id, 0); });
  steps.push_back([id, opens](HWND dialog) {
    HWND about = app_test::find_dialog(about_caption);
    EXPECT_EQ(about != nullptr, opens) << "system command " << id;
    // Nothing to close: either none was expected, or the check above has recorded the failure.
    if (about == nullptr) return;
    // A modal box disables its owner for as long as it is open.
    EXPECT_FALSE(::IsWindowEnabled(dialog)) << "system command " << id << ": the about box is not modal";
    ::PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  steps.push_back([id](HWND dialog) {
    // Checked a step later, so that the posted OK can be handled first.
    EXPECT_EQ(app_test::find_dialog(about_caption), nullptr) << "system command " << id << ": still open";
    EXPECT_TRUE(::IsWindowEnabled(dialog)) << "system command " << id;
  });
}

TEST_F(tintweave_dialog, system_commands_16_to_31_open_the_about_box_and_others_do_not) {
  std::vector<modal_step> steps;
  // The system uses the low four bits of a WM_SYSCOMMAND id itself, so ids that differ only there
  // are one command: 16 to 31 masked with 0xFFF0 all give 16, while 15 gives 0 and 32 gives 32.
  for (UINT id = 16; id <= 31; ++id) about_steps(steps, id, true);
  for (UINT id : {15u, 32u}) about_steps(steps, id, false);
  // The 18 ids take three steps each, so with this one a single run of the dialog goes through 55.
  steps.push_back([](HWND dialog) { post_click(dialog, IDCANCEL); });
  EXPECT_EQ(run_modal(dlg, std::move(steps)), IDCANCEL);
}

TEST_F(tintweave_dialog, window_and_drag_icons_are_the_program_icon) {
  run_modal(dlg, {[](HWND dialog) {
              const auto big = ::SendMessageW(dialog, WM_GETICON, ICON_BIG, 0);
              // WM_GETICON gives 0 where no icon is set; without this check the two comparisons
              // below would pass with no icons at all.
              EXPECT_NE(big, 0);
              EXPECT_EQ(::SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), big);
              EXPECT_EQ(::SendMessageW(dialog, WM_QUERYDRAGICON, 0, 0), big);
              post_click(dialog, IDCANCEL);
            }});
}

}  // namespace
