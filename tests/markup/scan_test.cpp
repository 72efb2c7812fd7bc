// The hand reading of the grammar at the nesting limit. That it
// reports the parser's matches at the parser's places and stops where the
// parser stops is checked on every fuzz input and on the saved corpus.
#include "markup/markup_scan.hpp"

#include <gtest/gtest.h>

#include "markup/html_parser.hpp"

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

}  // namespace
