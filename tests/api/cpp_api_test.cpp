// The C++ wrappers, compiled with the public header alone: results, errors
// and exceptions thrown by a caller's target.
#include "tintweave/tintweave.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the C++ wrappers from the caller's side: convert returns the output and outcome, plus
// diagnostics when given options, while render drives a target that the caller supplies. UTF-8 and
// UTF-16 input must give the same result, malformed UTF-8 must surface as tintweave::error, and
// markup that parses only in part must still return normally. The logging target turns callbacks
// into strings in one list, so the tests can check the order of calls and that an exception thrown
// in a callback ends them.
TEST(cpp_api, utf8_and_utf16_markup_convert_alike) {
  std::ostringstream report8, report16;
  const auto from8 = tintweave::convert("a<b>bold</b>c", tintweave::output_format::html, &report8);
  const auto from16 = tintweave::convert(u"a<b>bold</b>c", tintweave::output_format::html, &report16);
  EXPECT_EQ(from8.output, from16.output);
  EXPECT_NE(from8.output.find("bold"), std::string::npos);
  EXPECT_EQ(report8.str(), report16.str());
  EXPECT_EQ(report8.str().rfind("input : a<b>bold</b>c\nParses OK:\n", 0), 0u) << report8.str();
  EXPECT_TRUE(from8.outcome.full);
  // The stop equals the markup's length: 1 for a, 3 for the opening tag, 4 for bold, 4 for the
  // closing tag and 1 for c.
  EXPECT_EQ(from8.outcome.stop, 13u);
}

TEST(cpp_api, partial_match_is_an_outcome_not_an_error) {
  const auto result = tintweave::convert("a<b>open", tintweave::output_format::text);
  EXPECT_FALSE(result.outcome.full);
  EXPECT_LT(result.outcome.stop, 8u);
}

TEST(cpp_api, invalid_utf8_throws_with_its_offset) {
  try {
    tintweave::convert("abc\xC0\x80", tintweave::output_format::rtf);
    FAIL() << "no exception";
  } catch (const tintweave::error& e) {
    EXPECT_EQ(e.status(), TW_ERROR_ENCODING);
    // The letters abc take offsets 0 to 2, so the first bad byte, 0xC0, is at 3.
    EXPECT_EQ(e.byte_offset(), 3u);
    EXPECT_STREQ(e.what(), "invalid UTF-8 at byte 3");
  }
}

class logging_target : public tintweave::rich_edit_target {
 public:
  void set_default_format(const tw_char_format&) override { calls.push_back("default"); }
  void set_text(std::u16string_view text) override { calls.push_back("text " + narrow(text)); }
  void set_selection(std::int32_t min, std::int32_t max) override {
    calls.push_back("select " + std::to_string(min) + "," + std::to_string(max));
  }
  void replace_selection(std::u16string_view text) override {
    // Logged before the throw, so the failing call is itself the last entry that the exception
    // tests look for.
    calls.push_back("replace " + narrow(text));
    if (throw_on_replace) throw std::runtime_error("target full");
  }
  void set_selection_format(const tw_char_format& f) override {
    // The mask tells which attributes the call sets and the effects whether they are on, so a call
    // that turns bold off is logged as a plain "format".
    calls.push_back((f.mask & TW_BOLD) && (f.effects & TW_BOLD) ? "format bold" : "format");
  }

  // Cuts each UTF-16 unit to one char, which keeps ASCII text only; the markup rendered here must
  // stay ASCII.
  static std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

  bool throw_on_replace = false;
  std::vector<std::string> calls;
};

TEST(cpp_api, render_sends_the_runs_to_the_target) {
  logging_target target;
  const auto outcome = tintweave::render("a<b>b</b>", target);
  EXPECT_TRUE(outcome.full);
  // The b lands after one character, so its run is selected from 1 to the end (-1) and then
  // formatted. The search needs these three calls side by side, whatever surrounds them.
  const std::vector<std::string> bold_run = {"replace b", "select 1,-1", "format bold"};
  EXPECT_NE(std::search(target.calls.begin(), target.calls.end(), bold_run.begin(), bold_run.end()),
            target.calls.end());
}

TEST(cpp_api, a_targets_exception_stops_the_rendering_and_reaches_the_caller) {
  logging_target target;
  target.throw_on_replace = true;
  EXPECT_THROW(tintweave::render(u"a<b>b</b>c", target), std::runtime_error);
  ASSERT_FALSE(target.calls.empty());
  EXPECT_EQ(target.calls.back(), "replace a") << "calls went on after the exception";
}

TEST(cpp_api, convert_with_options_gives_the_diagnostics_and_places) {
  tintweave::convert_options options;
  options.format = tintweave::output_format::json;
  options.lint = true;
  const std::string markup = "\xE6\x97\xA5<font color=Red>x</font><b>y";
  const auto result = tintweave::convert(markup, options);
  EXPECT_EQ(result.output.rfind("{\"input\": \"<markup>\"", 0), 0u) << result.output;
  EXPECT_FALSE(result.outcome.full);
  // Three bytes for the first character, 16 for the font tag, 1 for x and 7 for its closing tag
  // make 27, where the unclosed bold tag begins. In UTF-16 the first character is one unit, which
  // makes the same place 25.
  EXPECT_EQ(result.stop.utf8_offset, 27u);
  EXPECT_EQ(result.stop.utf16_offset, result.outcome.stop);
  ASSERT_EQ(result.diagnostics.size(), 2u);
  EXPECT_EQ(result.diagnostics[0].severity, TW_SEVERITY_NOTE);
  // The note points at the value Red: 3 bytes, then the 12 of the tag up to and including the
  // equals sign.
  EXPECT_EQ(result.diagnostics[0].position.utf8_offset, 15u);
  EXPECT_EQ(result.diagnostics[1].severity, TW_SEVERITY_WARNING);
  ASSERT_EQ(result.diagnostics[1].notes.size(), 1u);
  EXPECT_NE(result.diagnostics[1].notes[0].message.find("never closed"), std::string::npos);
  EXPECT_EQ(tintweave::convert(u"\u65E5<font color=Red>x</font><b>y", options).output, result.output);
}

TEST(cpp_api, an_exception_in_convert_stops_it_at_once_and_reaches_the_caller) {
  logging_target target;
  target.throw_on_replace = true;
  tintweave::convert_options options;
  options.target = &target;
  EXPECT_THROW(tintweave::convert("a<b>b</b>c", options), std::runtime_error);
  ASSERT_FALSE(target.calls.empty());
  EXPECT_EQ(target.calls.back(), "replace a") << "calls went on after the exception";

  // A report stream that fails on its first write.
  struct failing_buffer : std::streambuf {
    int calls = 0;
    std::streamsize xsputn(const char*, std::streamsize) override {
      ++calls;
      throw std::runtime_error("disk full");
    }
  } buffer;
  std::ostream report(&buffer);
  // Without this mask the stream would swallow the buffer's exception and only set badbit; with
  // it, the exception is rethrown to whoever writes.
  report.exceptions(std::ios::badbit);
  // The target still throws on replace, so it is removed to leave the report as the only source of
  // an exception.
  options.target = nullptr;
  options.report = &report;
  EXPECT_THROW(tintweave::convert("a", options), std::runtime_error);
  EXPECT_EQ(buffer.calls, 1);
  EXPECT_THROW(tintweave::convert("a\xFF", tintweave::convert_options{}), tintweave::error);
}

TEST(cpp_api, version_is_the_headers) { EXPECT_STREQ(tintweave::version(), TINTWEAVE_VERSION_STRING); }

}  // namespace
