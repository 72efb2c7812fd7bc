// The hand reading of the grammar at the nesting limit. That it
// reports the parser's matches at the parser's places and stops where the
// parser stops is checked on every fuzz input and on the saved corpus.
#include "markup/markup_scan.hpp"

#include <gtest/gtest.h>

#include "tests/grammar/html_parser.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;

wide_string nested(int depth, bool closed) {
  wide_string text;
  for (int i = 0; i < depth; ++i) text += u"<b>";
  text += u"x";
  if (closed) {
    for (int i = 0; i < depth; ++i) text += u"</b>";
  }
  return text;
}

TEST(scan_markup, nesting_to_the_limit_matches_and_one_more_level_fails_there) {
  const int limit = HHtmlParser::max_nesting_depth;
  EXPECT_FALSE(scan_markup(nested(limit, true)).fault.has_value());
  const auto deeper = scan_markup(nested(limit + 1, true));
  ASSERT_TRUE(deeper.fault.has_value());
  EXPECT_EQ(deeper.fault->reason, stop_reason::nesting_too_deep);
  EXPECT_EQ(deeper.fault->offset, 3u * static_cast<std::size_t>(limit)) << "at the '<' one level too deep";
  EXPECT_EQ(deeper.stop, 1u);
  EXPECT_FALSE(deeper.hit);
}

TEST(scan_markup, a_million_unclosed_start_tags_end_at_the_limit) {
  const auto scan = scan_markup(nested(1'000'000, false));
  ASSERT_TRUE(scan.fault.has_value());
  EXPECT_EQ(scan.fault->reason, stop_reason::nesting_too_deep);
}

TEST(scan_markup, unclosed_elements_name_the_innermost_and_count_the_rest) {
  const wide_string text = u"a<b><i>x</i><u>y";
  const auto scan = scan_markup(text);
  ASSERT_TRUE(scan.fault.has_value());
  EXPECT_EQ(scan.fault->reason, stop_reason::unclosed_element);
  EXPECT_EQ(scan.fault->tag_offset, 12u);
  EXPECT_EQ(text.substr(scan.fault->name.offset, scan.fault->name.length), u"u");
  EXPECT_EQ(scan.fault->open_elements, 2u);
  EXPECT_EQ(scan.stop, 1u);
  EXPECT_TRUE(scan.hit);
}

// The (name, text) pairs of the reading, as the parser's record gives them.
class token_log final : public token_sink {
 public:
  explicit token_log(wide_view text) : text_(text) {}
  void on_token(const token& t) override {
    matches.emplace_back(tintweave::testing::u8(text_of(t.kind)),
                         tintweave::testing::u8(text_.substr(t.offset, t.length)));
  }
  tintweave::testing::match_list matches;

 private:
  wide_view text_;
};

// Runs are read several units at a time: wherever a run's end falls, before
// or after units beyond ASCII, it ends where the parser's does, in every
// class (top-level text, element text, names, keys, values).
TEST(scan_markup, runs_end_where_the_parser_ends_them_at_every_place) {
  const wide_view fillers[] = {u"abcdefghijklmnopqrst", u"\u8D64\u3044\u5B57abc\u3044\u5B57def\u8D64ghijk\u8D64l",
                               u"a\U0001F600bc\U0001F600defghijklmnopq"};
  const wide_view ends[] = {u"<", u"/", u">", u" ", u"\u3000", u"=", u"\"", u""};
  const wide_view frames[][2] = {{u"", u"<b>x</b>"},
                                 {u"<b>", u"</b>"},
                                 {u"<", u">y</b>"},
                                 {u"<font ", u"=red>z</font>"},
                                 {u"<font color=\"", u"\">z</font>"},
                                 {u"<font color=", u">z</font>"},
                                 {u"<b>x</", u">"}};
  for (const wide_view filler : fillers) {
    for (std::size_t length = 0; length <= filler.size(); ++length) {
      for (const wide_view end : ends) {
        for (const auto& frame : frames) {
          const wide_string text =
              wide_string(frame[0]) + wide_string(filler.substr(0, length)) + wide_string(end) + wide_string(frame[1]);
          parse_result parsed;
          const auto info = HHtmlParser::parse(text, parsed);
          token_log log(text);
          const auto scan = scan_markup(text, &log);
          ASSERT_EQ(log.matches, tintweave::testing::matches_of(parsed)) << tintweave::testing::u8(text);
          ASSERT_EQ(scan.stop, info.stop) << tintweave::testing::u8(text);
        }
      }
    }
  }
}

}  // namespace
