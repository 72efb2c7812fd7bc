// The C interface against the core it wraps: the same report, output bytes,
// outcome and rendering calls; its errors as statuses.
#include "tintweave/tintweave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "tests/api/c_records.hpp"
#include "tests/support/read_file.hpp"
#include "tests/support/recording_rich_edit.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::text_of;
using tintweave::testing::widened;

// The context must point to a std::string. Appending lets the report arrive in several calls.
void append_to(void* context, const char* utf8, size_t size) { static_cast<std::string*>(context)->append(utf8, size); }

// What one tw_convert_utf8 call gave back. The output is a copy, so the library's buffer is
// already freed when a test looks at it.
struct converted {
  tw_status status;
  std::string output;
  std::string report;
  tw_outcome outcome;
};

// Passes the report to append_to with c.report as its context, then copies the output by its size
// and frees the buffer. A failed call that leaves bytes null gives an empty output, so callers
// check the status first.
converted convert_utf8(std::string_view markup, tw_format format) {
  converted c{};
  char* bytes = nullptr;
  size_t size = 0;
  c.status = tw_convert_utf8(markup.data(), markup.size(), format, append_to, &c.report, &bytes, &size, &c.outcome);
  if (bytes) c.output.assign(bytes, size);
  // The terminator sits just past the counted size, so this has to read it before tw_free.
  EXPECT_TRUE(bytes == nullptr || bytes[size] == '\0') << "the output is not NUL-terminated";
  tw_free(bytes);
  return c;
}

// Inputs shared by the conversion and the rendering comparison: empty, nested, unclosed, surplus
// and beyond-ASCII markup. They are measured as C strings, so none may hold a NUL.
const char* const markups[] = {
    "",
    "a<b>bold</b>c",
    "<font color=red>r<i>i</i></font>\r\nnext",
    "<b>never closed",
    "</b>surplus end",
    "x<b a=1 b=2>attributes</b>",
    "\xF0\x9F\x98\x80 emoji and \xE6\x97\xA5\xE6\x9C\xAC",
};

TEST(c_api, report_output_and_outcome_are_the_cores_for_every_format) {
  using writer = std::string (*)(const richtext::document&);
  // The lambdas are needed because a plain function pointer cannot carry the writers' default
  // arguments. Having no captures, they convert to the writer type.
  const struct {
    tw_format format;
    writer write;
  } formats[] = {{TW_FORMAT_RTF, [](const richtext::document& d) { return richtext::write_rtf(d); }},
                 {TW_FORMAT_HTML, [](const richtext::document& d) { return richtext::write_html(d); }},
                 {TW_FORMAT_TEXT, [](const richtext::document& d) { return richtext::write_text(d); }},
                 {TW_FORMAT_ANSI, [](const richtext::document& d) { return richtext::write_ansi(d); }}};
  for (const char* markup : markups) {
    // The core converts each markup once. Its report and info serve for all four formats, since
    // the choice of format must change only the output bytes.
    richtext::document doc;
    string_console report;
    const auto info = convert_markup(from_utf8(markup), doc, report);
    for (const auto& f : formats) {
      SCOPED_TRACE(::testing::Message() << "markup '" << markup << "', format " << f.format);
      const converted c = convert_utf8(markup, f.format);
      ASSERT_EQ(c.status, TW_OK);
      EXPECT_EQ(c.output, f.write(doc));
      EXPECT_EQ(c.report, report.text);
      EXPECT_EQ(c.outcome.stop, info.stop);
      EXPECT_EQ(c.outcome.length, info.length);
      EXPECT_EQ(c.outcome.hit != 0, info.hit);
      EXPECT_EQ(c.outcome.full != 0, info.full);
    }
  }
}

TEST(c_api, utf16_sample_reports_the_golden_output) {
  std::string report;
  char* bytes = nullptr;
  size_t size = 0;
  tw_outcome outcome{};
  const auto* units = reinterpret_cast<const uint16_t*>(sample_document.data());
  ASSERT_EQ(
      tw_convert_utf16(units, sample_document.size(), TW_FORMAT_TEXT, append_to, &report, &bytes, &size, &outcome),
      TW_OK);
  // Only the report and the outcome matter here, but the output still belongs to the caller and
  // has to be freed.
  tw_free(bytes);
  EXPECT_EQ(report, tintweave::testing::read_file(TINTWEAVE_TEST_DATA "/sample.out"));
  EXPECT_TRUE(outcome.full);
}

TEST(c_api, without_a_report_callback_nothing_is_reported_and_the_output_is_the_same) {
  char* bytes = nullptr;
  size_t size = 0;
  // The 9 is the length of the markup without its NUL. The outcome pointer is null too, so this
  // also shows that a caller may leave it out.
  ASSERT_EQ(tw_convert_utf8("a<b>b</b>", 9, TW_FORMAT_TEXT, nullptr, nullptr, &bytes, &size, nullptr), TW_OK);
  EXPECT_EQ(std::string(bytes, size), "ab");
  tw_free(bytes);
}

TEST(c_api, failures_are_statuses_with_no_buffer_left) {
  const char valid[] = "a<b>b</b>";
  char* bytes = reinterpret_cast<char*>(&bytes);  // not null: a failed call must reset it
  size_t size = 99;
  // Only the first case gets this outcome, so the later calls cannot overwrite the offset and
  // length checked below.
  tw_outcome outcome{};
  // The calls run in order while the array is initialised and share bytes and size. The checks on
  // those two after the loop therefore see what all four left behind.
  const struct {
    const char* name;
    tw_status status;
  } cases[] = {
      {"invalid UTF-8", tw_convert_utf8("ab\xFFxy", 5, TW_FORMAT_RTF, nullptr, nullptr, &bytes, &size, &outcome)},
      {"truncated UTF-8", tw_convert_utf8("ab\xE6\x97", 4, TW_FORMAT_RTF, nullptr, nullptr, &bytes, &size, nullptr)},
      {"null markup with a size", tw_convert_utf8(nullptr, 3, TW_FORMAT_RTF, nullptr, nullptr, &bytes, &size, nullptr)},
      {"UTF-16 null markup", tw_convert_utf16(nullptr, 2, TW_FORMAT_RTF, nullptr, nullptr, &bytes, &size, nullptr)},
  };
  EXPECT_EQ(cases[0].status, TW_ERROR_ENCODING);
  // The byte 0xFF cannot occur in UTF-8 and follows the two bytes "ab", hence offset 2.
  EXPECT_EQ(outcome.error_offset, 2u);
  EXPECT_EQ(outcome.length, -1);
  // 0xE6 opens a sequence of three bytes, of which the input holds two.
  EXPECT_EQ(cases[1].status, TW_ERROR_ENCODING);
  for (std::size_t i = 2; i < std::size(cases); ++i) EXPECT_EQ(cases[i].status, TW_ERROR_ARGUMENT) << cases[i].name;
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(size, 0u);
  // The markup is valid and its size right, so the null output pointer alone must cause the
  // refusal.
  EXPECT_EQ(tw_convert_utf8(valid, 9, TW_FORMAT_RTF, nullptr, nullptr, nullptr, &size, nullptr), TW_ERROR_ARGUMENT);
  EXPECT_STREQ(tw_status_message(TW_ERROR_ENCODING), "invalid UTF-8");
}

TEST(c_api, empty_markup_may_be_null) {
  char* bytes = nullptr;
  size_t size = 0;
  // Null is refused with a size of 3 above but accepted with 0. Even then the caller gets a
  // terminated buffer to free, not a null pointer.
  ASSERT_EQ(tw_convert_utf8(nullptr, 0, TW_FORMAT_TEXT, nullptr, nullptr, &bytes, &size, nullptr), TW_OK);
  EXPECT_EQ(size, 0u);
  EXPECT_STREQ(bytes, "");
  tw_free(bytes);
}

// Records the C callbacks in the core's recording format, so the two logs compare line for line.
struct c_recorder {
  tintweave::testing::recording_rich_edit log;

  // The callbacks are lambdas without captures, as C function pointers require, and find their
  // recorder through the context. The target holds its address, so the recorder must stay in place
  // and outlive the target's use.
  tw_rich_edit target() {
    tw_rich_edit t{};
    t.context = this;
    t.set_default_format = [](void* c, const tw_char_format* f) { self(c).set_default_format(widened(f)); };
    t.set_text = [](void* c, const uint16_t* s, size_t n) { self(c).set_text(text_of(s, n)); };
    t.set_selection = [](void* c, int32_t min, int32_t max) { self(c).set_selection({min, max}); };
    t.replace_selection = [](void* c, const uint16_t* s, size_t n) { self(c).replace_selection(text_of(s, n)); };
    t.set_selection_format = [](void* c, const tw_char_format* f) { self(c).set_selection_format(widened(f)); };
    return t;
  }
  static tintweave::testing::recording_rich_edit& self(void* c) { return static_cast<c_recorder*>(c)->log; }
};

TEST(c_api, renders_the_calls_the_core_sends) {
  for (const char* markup : markups) {
    tintweave::testing::recording_rich_edit expected;
    string_console report;
    // Here the core draws straight into a recorder instead of a document, which gives the list of
    // calls that the C callbacks must reproduce.
    convert_markup(from_utf8(markup), expected, report);

    c_recorder recorder;
    const tw_rich_edit target = recorder.target();
    std::string c_report;
    tw_outcome outcome{};
    ASSERT_EQ(tw_render_utf8(markup, std::strlen(markup), &target, append_to, &c_report, &outcome), TW_OK);
    EXPECT_EQ(recorder.log.calls, expected.calls) << markup;
    EXPECT_EQ(c_report, report.text) << markup;
  }
}

TEST(c_api, render_refuses_an_incomplete_target) {
  c_recorder recorder;
  tw_rich_edit target = recorder.target();
  // A single missing callback is enough for a refusal. It must come before the first call to the
  // others, which the empty log at the end proves.
  target.set_selection_format = nullptr;
  EXPECT_EQ(tw_render_utf8("a", 1, &target, nullptr, nullptr, nullptr), TW_ERROR_ARGUMENT);
  // A null target is refused even though the empty markup itself would be valid.
  EXPECT_EQ(tw_render_utf16(nullptr, 0, nullptr, nullptr, nullptr, nullptr), TW_ERROR_ARGUMENT);
  EXPECT_TRUE(recorder.log.calls.empty());
}

TEST(c_api, library_and_header_agree_on_the_version) { EXPECT_STREQ(tw_version(), TINTWEAVE_VERSION_STRING); }

}  // namespace
