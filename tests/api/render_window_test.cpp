// tw_render_window against Wine's real Rich Edit control: it must hold what
// the portable document holds for the same markup, run by run.
#include "tintweave/tintweave.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "richtext/document.hpp"
#include "tests/app/rich_edit_probe.hpp"

namespace {

using namespace tintweave;

// Renders markup into a real Rich Edit control and holds the result against a portable document
// built by convert_markup from the same markup. The document supplies the expected text, runs and
// report; the control is then read back range by range through the probe helpers. The window type
// owns the control for the length of a test, so the comparison must finish before it goes out of
// scope.
struct rich_edit_window {
  // Loading the library registers the RichEdit20W class, so it must come before the window is
  // created.
  rich_edit_window() {
    ::LoadLibraryW(L"riched20.dll");
    handle = ::CreateWindowExW(0, L"RichEdit20W", L"", WS_POPUP | ES_MULTILINE, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
  }
  ~rich_edit_window() { ::DestroyWindow(handle); }
  // A copy would destroy the same handle twice.
  rich_edit_window(const rich_edit_window&) = delete;
  rich_edit_window& operator=(const rich_edit_window&) = delete;

  HWND handle;
};

void append_to(void* context, const char* utf8, size_t size) { static_cast<std::string*>(context)->append(utf8, size); }

TEST(render_window, control_holds_the_portable_documents_runs_and_the_report_is_the_cores) {
  const wide_view cases[] = {sample_document, u"a<b>b</b>c", u"x\r\n<i>y</i>\r\n"};
  // One control serves all the cases, so each rendering must also replace the text and formats
  // that the case before it left.
  rich_edit_window window;
  ASSERT_NE(window.handle, nullptr);
  for (const wide_view markup : cases) {
    richtext::document doc;
    string_console expected_report;
    convert_markup(wide_string(markup), doc, expected_report);

    std::string report;
    tw_outcome outcome{};
    ASSERT_EQ(tw_render_window(reinterpret_cast<const uint16_t*>(markup.data()), markup.size(), window.handle,
                               append_to, &report, &outcome),
              TW_OK);
    EXPECT_EQ(report, expected_report.text);
    EXPECT_TRUE(outcome.full);
    EXPECT_EQ(app_test::stored_text(window.handle), std::wstring(doc.text().begin(), doc.text().end()));
    for (const richtext::format_run& run : doc.runs()) {
      const auto first = static_cast<LONG>(run.start);
      // The range is half-open: a run at 1 of length 1 is read as 1 to 2.
      const CHARFORMAT2W format = app_test::range_format(window.handle, first, first + static_cast<LONG>(run.length));
      SCOPED_TRACE(::testing::Message() << "run at " << first);
      EXPECT_EQ(format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT),
                run.format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT));
      EXPECT_EQ(format.crTextColor, run.format.crTextColor);
      EXPECT_EQ(format.yHeight, run.format.yHeight);
    }
  }
}

TEST(render_window, refuses_a_null_window) {
  EXPECT_EQ(tw_render_window(nullptr, 0, nullptr, nullptr, nullptr, nullptr), TW_ERROR_ARGUMENT);
}

}  // namespace
