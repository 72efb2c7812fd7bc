// Where the oracle's parse runs: markup that cannot nest deep on the
// caller's thread, deeper markup on a thread with a stack for it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/grammar/html_parser.hpp"
#include "tests/grammar/large_stack.hpp"
#include "tests/grammar/parser_stack.hpp"
#include "tests/support/random_cases.hpp"
#include "tests/support/test_text.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::w;

wide_string nested(std::size_t levels) {
  wide_string open;
  wide_string close;
  for (std::size_t i = 0; i < levels; ++i) {
    open += u"<font color=red>";
    close += u"</font>";
  }
  return open + u"x" + close;
}

HHtmlParser::parse_info parse(wide_view markup) {
  parse_result result;
  return HHtmlParser::parse(markup, result);
}

// The bound must hold wherever the matcher can go: failed tags, keys that
// hold "<" and "</", stray end tags, and unclosed elements.
TEST(nesting_bound, is_at_least_the_deepest_the_matcher_goes) {
  const char* const cases[] = {"",
                               "plain",
                               "<b>x</b>",
                               "<b><i>x</i></b><u>y</u>",
                               "<b a</=1><b a</=1><b a</=1>x</b></b></b>",
                               "<b <<<=1><i>x</i></b>",
                               "</b></b><b><b>x",
                               "<b>x</b></b></b><i><i><i>y",
                               "<b>x</>y</b>",
                               "<b>a/b<i>c</i></b>",
                               "<b x=\"<\">y</b>",
                               "a>b<b>c",
                               "<b",
                               "<b><i"};
  for (const char* c : cases) {
    const wide_string markup = w(c);
    EXPECT_GE(HHtmlParser::nesting_bound(markup), static_cast<std::size_t>(parse(markup).deepest)) << c;
  }
  std::mt19937 random(22);
  const char16_t alphabet[] = u"<</>=\" bix";
  for (int round = 0; round < tintweave::testing::random_cases(20000); ++round) {
    wide_string markup;
    const auto length = random() % 40;
    for (unsigned i = 0; i < length; ++i) markup += alphabet[random() % (sizeof alphabet / sizeof *alphabet - 1)];
    const auto deepest = static_cast<std::size_t>(parse(markup).deepest);
    ASSERT_GE(HHtmlParser::nesting_bound(markup), deepest) << to_utf8(markup);
  }
}

TEST(nesting_bound, counts_the_nesting_not_the_tags) {
  wide_string flat;
  for (int i = 0; i < 1000; ++i) flat += u"<b>x</b><i>y</i>";
  EXPECT_EQ(HHtmlParser::nesting_bound(flat), 2u);
  EXPECT_EQ(HHtmlParser::nesting_bound(nested(300)), 301u);
  EXPECT_EQ(parse(nested(300)).deepest, 301);
}

// The budget for the caller's thread holds in this build: the deepest markup
// it lets through is matched on a thread of only 256 KiB.
TEST(parser_thread, markup_within_the_callers_budget_fits_in_256_kib) {
  const wide_string markup = nested(HHtmlParser::caller_thread_depth - 1);
  ASSERT_EQ(HHtmlParser::nesting_bound(markup), HHtmlParser::caller_thread_depth);
  HHtmlParser::parse_info info{};
  run_with_stack(std::size_t{256} << 10, [&] { info = parse(markup); });
  EXPECT_TRUE(info.full);
}

}  // namespace
