// The real control, filled through CRichEditCtrl by the OK command, against
// richtext::document, the portable stand-in, filled from the same markup.
#include "app/win32/rich_edit_ctrl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tintweave_dlg.hpp"
#include "app/win32/wide.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "richtext/document.hpp"
#include "tests/app/modal_script.hpp"
#include "tests/app/rich_edit_probe.hpp"

namespace {

struct comparison_case {
  const char* name;
  tintweave::wide_view markup;
};

// The streaming test below picks entries by index, 0 and 2, so inserting or reordering cases here
// changes what it covers.
const comparison_case cases[] = {
    {"sample document", tintweave::sample_document},
    {"bold middle letter", u"a<b>b</b>c"},
    {"run with CR LF pairs", u"x\r\ny\r\n"},
};

// Only these bits are compared; others that the control may report are masked off on both sides.
// CFE_AUTOCOLOR is among them because crTextColor alone cannot tell an automatic colour from an
// explicit one.
constexpr DWORD compared_effects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR;
constexpr DWORD compared_mask =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE | CFM_CHARSET;

// Works through the runs of the portable document and asks the control for the same ranges, so the
// texts must agree character for character before the formats mean anything. A run with start 1
// and length 1 is the half-open range [1, 2).
void expect_control_matches_document(HWND control, const tintweave::richtext::document& doc, const char* name) {
  EXPECT_EQ(app_test::stored_text(control), win::to_wstring(doc.text())) << name;
  for (const tintweave::richtext::format_run& run : doc.runs()) {
    const LONG first = static_cast<LONG>(run.start);
    const LONG last = static_cast<LONG>(run.start + run.length);
    SCOPED_TRACE(::testing::Message() << name << ", run [" << first << ", " << last << ")");
    const CHARFORMAT2W format = app_test::range_format(control, first, last);
    // A property that varies within the range loses its mask bit. Requiring every compared bit
    // catches a format boundary the control has in the middle of a run, where the values checked
    // below would tell nothing reliable.
    EXPECT_EQ(format.dwMask & compared_mask, compared_mask) << "the control's run is not uniform";
    EXPECT_EQ(format.dwEffects & compared_effects, run.format.dwEffects & compared_effects);
    EXPECT_EQ(format.crTextColor, run.format.crTextColor);
    EXPECT_EQ(format.yHeight, run.format.yHeight);
    EXPECT_EQ(format.bCharSet, run.format.bCharSet);
  }
}

TEST(rich_edit_ctrl, control_holds_what_the_portable_document_holds_for_the_same_markup) {
  // Must come before the dialog is created: its template has a RICHEDIT20W control, and that
  // window class is registered by the library loaded here.
  app_test::load_controls();
  for (const comparison_case& c : cases) {
    tintweave::richtext::document doc;
    tintweave::null_console quiet;
    tintweave::convert_markup(tintweave::wide_string(c.markup), doc, quiet);
    // An empty document would have no text or formats to compare, and the case could pass without
    // testing anything.
    ASSERT_GT(doc.length(), 0u) << c.name;

    CTintweaveDlg dlg;
    // Capturing locals by reference is sound because run_modal returns only after the modal run is
    // over. OK is sent, not posted, so the output is filled by the time the comparison starts; the
    // closing command is posted, so the step finishes first.
    app_test::run_modal(dlg, {[&](HWND dialog) {
                          ::SetDlgItemTextW(dialog, IDC_INPUT, win::to_wstring(c.markup).c_str());
                          ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                          expect_control_matches_document(::GetDlgItem(dialog, IDC_OUTPUT), doc, c.name);
                          ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                        }});
  }
}

// What the control holds: its text, and for each run of `doc` the
// properties that stay the same throughout it, face included.
struct control_state {
  std::wstring text;
  std::vector<CHARFORMAT2W> runs;
};

// The document supplies only the ranges; text and formats come from the control. Two snapshots
// taken with the same document can therefore be compared run by run.
control_state state_of(HWND control, const tintweave::richtext::document& doc) {
  control_state state{app_test::stored_text(control), {}};
  for (const tintweave::richtext::format_run& run : doc.runs()) {
    state.runs.push_back(
        app_test::range_format(control, static_cast<LONG>(run.start), static_cast<LONG>(run.start + run.length)));
  }
  return state;
}

// Streaming a rendered document in must leave what the renderer's own
// operations leave, for every kind of character the RTF has to carry.
TEST(rich_edit_ctrl, a_document_streamed_in_equals_the_same_markup_rendered_operation_by_operation) {
  app_test::load_controls();
  // These cases aim at characters that RTF has to escape or encode: braces, backslashes, line
  // breaks, tabs, controls and text outside ASCII. The emoji is a surrogate pair, so it takes two
  // UTF-16 units.
  const comparison_case streamed_cases[] = {
      cases[0],
      cases[2],
      {"breaks of every kind, tabs, braces and backslashes", u"a\rb\nc\r\n\td{e}\\f<b>{\\}</b>\r\n\r\n"},
      {"Japanese, a character beyond U+FFFF, controls, DEL",
       u"日本語<font color=#00ff00>😀</font>\x01\x1f\x7f<i>\u00e9\u3000</i>"},
      {"effects and colours stacked", u"<u><s><b><i><font color=navy>x</font></i></b></s></u>y<font color=red>z"},
  };
  for (const comparison_case& c : streamed_cases) {
    tintweave::richtext::document doc;
    tintweave::null_console quiet;
    // This document both sets the run boundaries for the two snapshots and is the source for Load.
    tintweave::convert_markup(tintweave::wide_string(c.markup), doc, quiet);

    CTintweaveDlg dlg;
    app_test::run_modal(dlg, {[&](HWND dialog) {
                          HWND output = ::GetDlgItem(dialog, IDC_OUTPUT);
                          win::CRichEditCtrl control;
                          control.Attach(output);
                          // The same conversion that filled the document now writes straight to
                          // the control, which gives the reference state.
                          tintweave::convert_markup(tintweave::wide_string(c.markup), control, quiet);
                          // The snapshot has to be taken before Load, since both states are read
                          // from the same control.
                          const control_state rendered = state_of(output, doc);
                          // The control still holds the rendered text at this point, so Load has
                          // to replace it; appending would make the texts differ.
                          control.Load(doc);
                          const control_state streamed = state_of(output, doc);
                          EXPECT_EQ(streamed.text, rendered.text) << c.name;
                          // Fatal only for this step: it returns before the closing command is
                          // posted, and the dialog then stays up until the script's idle limit
                          // ends it.
                          ASSERT_EQ(streamed.runs.size(), rendered.runs.size()) << c.name;
                          for (std::size_t i = 0; i < rendered.runs.size(); ++i) {
                            const CHARFORMAT2W& a = rendered.runs[i];
                            const CHARFORMAT2W& b = streamed.runs[i];
                            SCOPED_TRACE(::testing::Message() << c.name << ", run " << i);
                            // The masks are compared with each other instead of with a full set,
                            // so a property that varies within a run, such as the face, is
                            // accepted as long as it varies after both ways of filling.
                            EXPECT_EQ(b.dwMask & (compared_mask | CFM_FACE), a.dwMask & (compared_mask | CFM_FACE));
                            EXPECT_EQ(b.dwEffects & compared_effects, a.dwEffects & compared_effects);
                            EXPECT_EQ(b.crTextColor, a.crTextColor);
                            EXPECT_EQ(b.yHeight, a.yHeight);
                            EXPECT_EQ(b.bCharSet, a.bCharSet);
                            // Wrapping the arrays in strings compares the names up to the
                            // terminator; the arrays themselves would compare as pointers.
                            EXPECT_EQ(std::wstring(b.szFaceName), std::wstring(a.szFaceName));
                          }
                          ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                        }});
  }
}

}  // namespace
