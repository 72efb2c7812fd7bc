#include "convert/convert_markup.hpp"

#include <gtest/gtest.h>

#include "convert/sample_document.hpp"
#include "tests/support/examples_file.hpp"
#include "tests/support/read_file.hpp"
#include "tests/support/recording_rich_edit.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::recording_rich_edit;

using tintweave::testing::example;
using tintweave::testing::load_examples;
using tintweave::testing::read_file;
using tintweave::testing::test_name;

// Each example is its own test, so a failure names its example.
class report_examples : public ::testing::TestWithParam<example> {};

TEST_P(report_examples, whole_console_output) {
  recording_rich_edit control;
  string_console out;
  convert_markup(tintweave::testing::w(GetParam().markup), control, out);
  EXPECT_EQ(out.text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(file, report_examples,
                         ::testing::ValuesIn(load_examples(TINTWEAVE_TEST_DATA "/report_examples.txt")),
                         [](const auto& info) {
                           return std::to_string(info.index) + "_" + test_name(info.param.heading);
                         });

TEST(convert_markup, sample_document_console_output_matches_golden_file) {
  recording_rich_edit control;
  string_console out;
  const auto info = convert_markup(wide_string(sample_document), control, out);
  EXPECT_TRUE(info.full);
  EXPECT_EQ(out.text, read_file(TINTWEAVE_TEST_DATA "/sample.out"));
}

TEST(convert_markup, index_column_widens_past_ninety_nine) {
  wide_string markup;
  for (int i = 0; i < 34; ++i) markup += u"<b>x</b>";  // 102 entries
  recording_rich_edit control;
  string_console out;
  convert_markup(markup, control, out);
  EXPECT_NE(out.text.find("\n 9: tag-begin       : 'b'\n10: content         : 'x'\n"), std::string::npos);
  EXPECT_NE(out.text.find("\n99: tag-begin       : 'b'\n100: content         : 'x'\n101: tag-end         : 'b'\n"),
            std::string::npos);
}

TEST(convert_markup, converting_twice_prints_the_same_and_refills_the_control) {
  recording_rich_edit control;
  string_console first;
  string_console second;
  convert_markup(wide_string(sample_document), control, first);
  const auto calls_once = control.calls.size();
  convert_markup(wide_string(sample_document), control, second);
  EXPECT_EQ(first.text, second.text);
  EXPECT_EQ(control.calls.size(), 2 * calls_once);
  EXPECT_EQ(control.calls[calls_once + 1], "set_text ''") << "the second rendering starts from an empty control";
}

TEST(convert_markup, tree_dump_sits_between_report_and_trace) {
  recording_rich_edit control;
  string_console out;
  convert_markup(u"<b>x</b>", control, out, {.tree_out = &out});
  EXPECT_NE(out.text.find("stopped at : \n\n<font>\n0 : <b>\n1 : text : x\nb tag, enter ...\n"), std::string::npos);
}

TEST(convert_markup, trace_out_takes_the_trace_and_the_two_parts_make_the_whole_output) {
  recording_rich_edit control;
  string_console report;
  string_console trace;
  convert_markup(wide_string(sample_document), control, report, {.trace_out = &trace});
  EXPECT_EQ(report.text + trace.text, read_file(TINTWEAVE_TEST_DATA "/sample.out"));
  EXPECT_EQ(report.text.substr(report.text.size() - 15), "stopped at : \n\n");
  EXPECT_EQ(trace.text.rfind("text : 0\n", 0), 0u) << trace.text.substr(0, 40);
}

// Keeps the head of what it is given and then says it takes no more, as a
// page showing only the report's start does.
class head_console final : public console_writer {
 public:
  explicit head_console(std::size_t limit) : limit_(limit) {}
  void write_narrow(std::string_view text) override { offered += text.size(); }
  void write_wide(wide_view text) override { offered += text.size(); }
  bool enabled() const override { return offered < limit_; }
  std::size_t offered = 0;

 private:
  std::size_t limit_;
};

// Once the writer takes no more, the report's lines stop being made: a
// report of megabytes offers it little more than a block of lines, and the
// document is rendered in full all the same.
TEST(convert_markup, the_report_stops_when_its_writer_takes_no_more) {
  wide_string markup;
  for (int i = 0; i < 50'000; ++i) markup += u"<b>x</b>";
  null_console no_trace;
  string_console whole;
  recording_rich_edit all;
  convert_markup(markup, all, whole, {.trace_out = &no_trace});
  // Room for the first line, which echoes the markup, and a few more.
  head_console head(markup.size() + 1000);
  recording_rich_edit control;
  convert_markup(markup, control, head, {.trace_out = &no_trace});
  ASSERT_GT(whole.text.size(), markup.size() + 2'000'000);
  EXPECT_LT(head.offered, markup.size() + 200'000);
  EXPECT_EQ(control.calls, all.calls);
}

// Keeps what is written, and asks its conversion to stop once that holds
// `marker`.
class stopping_console final : public console_writer {
 public:
  stopping_console(conversion_stop& stop, std::string_view marker) : stop_(stop), marker_(marker) {}
  void write_narrow(std::string_view text) override {
    whole.write_narrow(text);
    if (!marker_.empty() && whole.text.find(marker_) != std::string::npos) stop_.request();
  }
  void write_wide(wide_view text) override { write_narrow(to_utf8(text)); }
  bool wide_is_utf8() const override { return true; }
  string_console whole;

 private:
  conversion_stop& stop_;
  std::string marker_;
};

// Counts the runs the renderer inserts.
class counting_target final : public rich_edit {
 public:
  void set_default_format(const char_format&) override {}
  void set_text(wide_view) override { ++texts_set; }
  void set_selection(char_range) override {}
  void replace_selection(wide_view) override { ++runs; }
  void set_selection_format(const char_format&) override {}
  int texts_set = 0;
  std::size_t runs = 0;
};

// A stop asked for in each stage ends the conversion in that stage, at its
// next look, long before its work is done: the markup's record and tree are
// several blocks long, and each stage looks at the stop between blocks (the
// parse every few thousand elements).
TEST(convert_markup, a_stop_ends_the_conversion_in_each_stage) {
  wide_string markup;
  for (int i = 0; i < 100'000; ++i) markup += u"x<b>y</b>";  // 400,000 matches and nodes
  conversion_stop never;
  stopping_console full(never, "");
  counting_target all;
  convert_markup(markup, all, full.whole, {.stop = &never});
  const std::string& whole = full.whole.text;
  const std::size_t report_end = whole.find("stopped at : ");
  ASSERT_NE(report_end, std::string::npos);
  ASSERT_EQ(all.runs, 200'000u);
  string_console unstoppable;
  counting_target target_of_unstoppable;
  convert_markup(markup, target_of_unstoppable, unstoppable);
  EXPECT_EQ(whole, unstoppable.text) << "a stop never asked for changes nothing";

  struct stage {
    const char* name;
    const char* marker;  // what, once written, asks for the stop ("": before the conversion)
    bool report_begun;
    bool report_done;
    bool rendering_begun;
  };
  const stage stages[] = {
      {"parse", "", false, false, false},
      {"report", "num of parsed strings", true, false, false},
      {"tree from the record", "stopped at : ", true, true, false},
      {"rendering and trace", "text : ", true, true, true},
  };
  for (const stage& s : stages) {
    SCOPED_TRACE(s.name);
    conversion_stop stop;
    if (*s.marker == '\0') stop.request();
    stopping_console out(stop, s.marker);
    counting_target target;
    EXPECT_THROW(convert_markup(markup, target, out, {.stop = &stop}), conversion_stopped);
    const std::string& text = out.whole.text;
    EXPECT_EQ(text.find("Parses OK") != std::string::npos, s.report_begun);
    EXPECT_EQ(text.find("stopped at : ") != std::string::npos, s.report_done);
    EXPECT_EQ(target.texts_set == 1, s.rendering_begun);
    // Not a line past the stage's first block.
    if (s.report_begun && !s.report_done) {
      EXPECT_LT(text.size(), report_end / 2);
    }
    if (s.rendering_begun) {
      EXPECT_LT(text.size() - report_end, (whole.size() - report_end) / 2);
      EXPECT_LT(target.runs, all.runs / 2);
    }
    EXPECT_EQ(whole.substr(0, text.size()), text) << "what went out before the stop is as it was";
  }
  // A quiet conversion, which grows its tree while parsing, stops in the parse.
  conversion_stop stop;
  stop.request();
  null_console quiet;
  counting_target target;
  EXPECT_THROW(convert_markup(markup, target, quiet, {.stop = &stop}), conversion_stopped);
  EXPECT_EQ(target.texts_set, 0);
}

}  // namespace
