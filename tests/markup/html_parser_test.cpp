// The grammar table: what the grammar alone decides for one text, its
// outcome (hit, full, stop) and its named matches in order, as the parser
// (read_markup) and the grammar's Spirit form both give them. What belongs
// here: one case per rule and per way a rule can fail. Trees belong in
// tree_actions_test.cpp, whole reports in tests/data/report_examples.txt.
#include "tests/grammar/html_parser.hpp"

#include <utility>

#include <gtest/gtest.h>

#include "convert/sample_document.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::match_list;
using tintweave::testing::matches_of;
using tintweave::testing::w;

// One row of the table. A hit may be partial: "x/y" hits with full false and stop 1, at the '/'.
// After a hit, stop is the length matched in UTF-16 units; for a miss the rows give 0 on empty
// markup and 1 on the rest, wherever the matching broke off.
struct grammar_case {
  const char* markup;  // UTF-8
  bool hit;
  bool full;
  std::size_t stop;
  // Includes matches from attempts that failed later: "<b>x" is a miss for want of an end tag, yet
  // lists its tag-begin and content.
  match_list matches;
};

// googletest finds this by argument-dependent lookup and prints the markup of a failing row
// instead of the struct's bytes, so it must stay in the namespace of grammar_case.
void PrintTo(const grammar_case& c, std::ostream* os) { *os << "markup \"" << c.markup << "\""; }

using reading = HHtmlParser::parse_info (*)(wide_view, parse_result&);
// Plain function pointers, so both functions must keep exactly this signature, return type
// included.
const std::pair<const char*, reading> readings[] = {{"the parser", read_markup},
                                                    {"the Spirit form", HHtmlParser::parse}};

// One instance per row. Some rows are full matches although their tags do not pair: "<b>x</i>" is
// one, because the grammar records the text of an end tag without comparing it with the start tag.
class grammar_cases : public ::testing::TestWithParam<grammar_case> {};

// Each reading is held to the row rather than to the other reading, so an error they share shows
// too.
TEST_P(grammar_cases, outcome_and_named_matches) {
  const grammar_case& c = GetParam();
  // Named, so that the markup outlives both results and anything in them that points into it.
  const wide_string text = w(c.markup);
  for (const auto& [name, parse] : readings) {
    SCOPED_TRACE(name);
    parse_result result;
    const auto info = parse(text, result);
    EXPECT_EQ(info.hit, c.hit);
    EXPECT_EQ(info.full, c.full);
    EXPECT_EQ(info.stop, c.stop);
    // A miss has length -1, not 0: "/x" expects stop 1 with length -1, "x/y" stop 1 with length 1.
    EXPECT_EQ(info.length, c.hit ? static_cast<std::ptrdiff_t>(c.stop) : -1);
    EXPECT_EQ(matches_of(result), c.matches);
  }
}

// A string rather than a literal, because + cannot join two literals: "size=" + q + "2" + q makes
// size="2".
const std::string q = "\"";

// A match is recorded as soon as its run is read and stays when the matcher backs up. For
// color="red> the quoted form records red, finds no closing quote, and the bare form starts again
// at the opening quote and records "red. In color="red"size="2" both forms match in turn, giving
// red and then size="2" as a second val. An empty pair of quotes fails the quoted form, which
// needs a character, and becomes a bare value. Only one white space character is taken before an
// attribute, so a second one starts the key, as in " color".
INSTANTIATE_TEST_SUITE_P(
    edge_cases, grammar_cases,
    ::testing::Values(
        grammar_case{"", false, false, 0, {}}, grammar_case{"/x", false, false, 1, {}},
        grammar_case{"<b>x", false, false, 1, {{"tag-begin", "b"}, {"content", "x"}}},
        grammar_case{"<<b>x</b>", false, false, 1, {}}, grammar_case{" ", true, true, 1, {{"bare-element", " "}}},
        grammar_case{"x/y", true, false, 1, {{"bare-element", "x"}}},
        grammar_case{"x<b>1/2</b>", true, false, 1, {{"bare-element", "x"}, {"tag-begin", "b"}, {"content", "1"}}},
        grammar_case{"<b>x</b>y<i>z",
                     true,
                     false,
                     9,
                     {{"tag-begin", "b"},
                      {"content", "x"},
                      {"tag-end", "b"},
                      {"bare-element", "y"},
                      {"tag-begin", "i"},
                      {"content", "z"}}},
        grammar_case{"a>b", true, true, 3, {{"bare-element", "a>b"}}},
        grammar_case{"<b>x</b>>",
                     true,
                     true,
                     9,
                     {{"tag-begin", "b"}, {"content", "x"}, {"tag-end", "b"}, {"bare-element", ">"}}},
        grammar_case{"<b>a>b</b>", false, false, 1, {{"tag-begin", "b"}, {"content", "a"}}},
        grammar_case{"<b></b>", true, true, 7, {{"tag-begin", "b"}, {"tag-end", "b"}}},
        grammar_case{"<b>x</i>", true, true, 8, {{"tag-begin", "b"}, {"content", "x"}, {"tag-end", "i"}}},
        grammar_case{"<p>x</p>", true, true, 8, {{"tag-begin", "p"}, {"content", "x"}, {"tag-end", "p"}}},
        grammar_case{"<b><i>x</i></b>",
                     true,
                     true,
                     15,
                     {{"tag-begin", "b"}, {"tag-begin", "i"}, {"content", "x"}, {"tag-end", "i"}, {"tag-end", "b"}}},
        grammar_case{"<b>x<i>y</i>z</b>",
                     true,
                     true,
                     17,
                     {{"tag-begin", "b"},
                      {"content", "x"},
                      {"tag-begin", "i"},
                      {"content", "y"},
                      {"tag-end", "i"},
                      {"content", "z"},
                      {"tag-end", "b"}}},
        grammar_case{"<b >x</b>", false, false, 1, {{"tag-begin", "b"}}},
        grammar_case{"<b/>", false, false, 1, {{"tag-begin", "b"}}},
        grammar_case{"<b>x</b >", true, true, 9, {{"tag-begin", "b"}, {"content", "x"}, {"tag-end", "b "}}},
        grammar_case{"<b>x</b\r\n>", true, true, 10, {{"tag-begin", "b"}, {"content", "x"}, {"tag-end", "b\r\n"}}},
        grammar_case{"<font color>x</font>", false, false, 1, {{"tag-begin", "font"}, {"key", "color"}}},
        grammar_case{"<font color=red>x</font>",
                     true,
                     true,
                     24,
                     {{"tag-begin", "font"}, {"key", "color"}, {"val", "red"}, {"content", "x"}, {"tag-end", "font"}}},
        grammar_case{
            "<font color=\"dark red\">x</font>",
            true,
            true,
            31,
            {{"tag-begin", "font"}, {"key", "color"}, {"val", "dark red"}, {"content", "x"}, {"tag-end", "font"}}},
        grammar_case{"<font  color=\"red\">x</font>",
                     true,
                     true,
                     27,
                     {{"tag-begin", "font"}, {"key", " color"}, {"val", "red"}, {"content", "x"}, {"tag-end", "font"}}},
        grammar_case{
            "<font\r\ncolor=\"red\">x</font>",
            true,
            true,
            27,
            {{"tag-begin", "font"}, {"key", "\ncolor"}, {"val", "red"}, {"content", "x"}, {"tag-end", "font"}}},
        grammar_case{"<font color=\"red\" size=2>x</font>",
                     true,
                     true,
                     33,
                     {{"tag-begin", "font"},
                      {"key", "color"},
                      {"val", "red"},
                      {"key", "size"},
                      {"val", "2"},
                      {"content", "x"},
                      {"tag-end", "font"}}},
        grammar_case{"<font color=\"red\"size=\"2\">x</font>",
                     true,
                     true,
                     34,
                     {{"tag-begin", "font"},
                      {"key", "color"},
                      {"val", "red"},
                      {"val", "size=" + q + "2" + q},
                      {"content", "x"},
                      {"tag-end", "font"}}},
        grammar_case{"<font color=\"\">x</font>",
                     true,
                     true,
                     23,
                     {{"tag-begin", "font"}, {"key", "color"}, {"val", q + q}, {"content", "x"}, {"tag-end", "font"}}},
        grammar_case{"<font color=\"red>x</font>",
                     true,
                     true,
                     25,
                     {{"tag-begin", "font"},
                      {"key", "color"},
                      {"val", "red"},
                      {"val", q + "red"},
                      {"content", "x"},
                      {"tag-end", "font"}}},
        grammar_case{"<font color=\"r/d\">x</font>",
                     false,
                     false,
                     1,
                     {{"tag-begin", "font"}, {"key", "color"}, {"val", "r"}, {"val", q + "r"}}},
        grammar_case{"<font color=\"red\" >x</font>",
                     false,
                     false,
                     1,
                     {{"tag-begin", "font"}, {"key", "color"}, {"val", "red"}}},
        grammar_case{"<font a/b=x>y</font>",
                     true,
                     true,
                     20,
                     {{"tag-begin", "font"}, {"key", "a/b"}, {"val", "x"}, {"content", "y"}, {"tag-end", "font"}}},
        // Worked examples, and white space beyond ASCII in a tag.
        grammar_case{"a<b>x</b>",
                     true,
                     true,
                     9,
                     {{"bare-element", "a"}, {"tag-begin", "b"}, {"content", "x"}, {"tag-end", "b"}}},
        grammar_case{"<font color=\"red\">y</font>",
                     true,
                     true,
                     26,
                     {{"tag-begin", "font"}, {"key", "color"}, {"val", "red"}, {"content", "y"}, {"tag-end", "font"}}},
        grammar_case{"<b\u00A0k=v>x</b>",
                     true,
                     true,
                     12,
                     {{"tag-begin", "b"}, {"key", "k"}, {"val", "v"}, {"content", "x"}, {"tag-end", "b"}}},
        grammar_case{"<b\u3000k=v>x</b>",
                     true,
                     true,
                     12,
                     {{"tag-begin", "b"}, {"key", "k"}, {"val", "v"}, {"content", "x"}, {"tag-end", "b"}}},
        // Positions count UTF-16 units: the pair for U+1F600 counts two.
        grammar_case{"\U0001F600/x", true, false, 2, {{"bare-element", "\U0001F600"}}}));

TEST(html_parser, sample_document_gives_thirty_matches_in_order) {
  const match_list expected{
      {"bare-element", "0"},
      {"tag-begin", "font"},
      {"key", "color"},
      {"val", "#ff0000"},
      {"tag-begin", "s"},
      {"content", "\u8D64"},
      {"tag-begin", "font"},
      {"key", "color"},
      {"val", "green"},
      {"content", "\u7DD1"},
      {"tag-end", "font"},
      {"content", "\u8D64"},
      {"tag-begin", "b"},
      {"content", "\uFF01"},
      {"tag-end", "b"},
      {"tag-end", "s"},
      {"content", "\r\n"},
      {"tag-begin", "i"},
      {"content", "italic\r\n"},
      {"tag-begin", "u"},
      {"content", "italic-underline\r\n"},
      {"tag-begin", "b"},
      {"content", "bold-italic-underline"},
      {"tag-end", "b"},
      {"content", "\r\n"},
      {"tag-end", "u"},
      {"tag-end", "i"},
      {"content", "\r\n"},
      {"tag-end", "font"},
      {"bare-element", "1\r\n"},
  };
  for (const auto& [name, parse] : readings) {
    SCOPED_TRACE(name);
    parse_result result;
    const auto info = parse(sample_document, result);
    EXPECT_TRUE(info.hit);
    EXPECT_TRUE(info.full);
    // Counted in UTF-16 units; as the match is full, any edit that changes the length of
    // sample_document must change this number too.
    EXPECT_EQ(info.stop, 152u);
    EXPECT_EQ(matches_of(result), expected);
  }
}

// Runs the Spirit form alone, with a separate result for each parse, so state left behind by the
// first that changed what the second reports would show as a difference.
TEST(html_parser, two_parses_of_one_text_record_identical_lists) {
  parse_result first;
  parse_result second;
  HHtmlParser::parse(sample_document, first);
  HHtmlParser::parse(sample_document, second);
  EXPECT_EQ(first.names, second.names);
  EXPECT_EQ(first.values, second.values);
}

wide_string nested(std::size_t depth, wide_view open = u"<b>", wide_view close = u"</b>") {
  wide_string text;
  // The 1 is for the x: depth 2 with the default tags needs 2 * (3 + 4) + 1 = 15 units.
  text.reserve(depth * (open.size() + close.size()) + 1);
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += u'x';
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(html_parser_nesting, ten_thousand_levels_parse_exactly) {
  const std::size_t depth = HHtmlParser::max_nesting_depth;
  parse_result result;
  const wide_string text = nested(depth);
  const auto info = HHtmlParser::parse(text, result);
  EXPECT_TRUE(info.full);
  // A tag-begin and a tag-end for each level and one content: depth 2 would give 5.
  ASSERT_EQ(result.values.size(), 2 * depth + 1);
  // The start tags fill indexes 0 to depth - 1, so the content comes at depth.
  EXPECT_EQ(result.names[depth], u"content");
  EXPECT_EQ(result.names.back(), u"tag-end");
  // Every element closed again; the tree is as deep as the text.
  EXPECT_EQ(result.builder.depth(), 1u);
}

// The innermost element is refused, and each element around it then fails too, because it finds a
// '<' where its end tag should be. The bare text in front is what keeps this a hit, with stop 2.
// The values are that text and one tag-begin for each level within the limit; the refused level
// adds none, and the x is never reached.
TEST(html_parser_nesting, one_level_beyond_the_limit_fails_like_any_unmatched_element) {
  const std::size_t depth = HHtmlParser::max_nesting_depth + 1;
  parse_result result;
  const wide_string text = u"ok" + nested(depth);
  const auto info = HHtmlParser::parse(text, result);
  EXPECT_TRUE(info.hit);
  EXPECT_FALSE(info.full);
  EXPECT_EQ(info.stop, 2u);  // the '<' of the outermost element
  // The start tags up to the limit were reported before the failure.
  EXPECT_EQ(result.values.size(), 1 + static_cast<std::size_t>(HHtmlParser::max_nesting_depth));
}

// The nesting limit, not the length of the text, bounds the matcher's recursion here.
// nesting_bound counts the tags in a loop and comes to 1000001, far above caller_thread_depth, so
// the match runs on the thread with the large stack.
TEST(html_parser_nesting, a_million_open_tags_end_in_order) {
  wide_string text;
  for (int i = 0; i < 1000000; ++i) text += u"<b>";
  parse_result result;
  const auto info = HHtmlParser::parse(text, result);
  EXPECT_FALSE(info.hit);
  // No text comes before the failed element, so this is a miss, with the same stop as the table's
  // "<b>x".
  EXPECT_EQ(info.stop, 1u);
}

}  // namespace
