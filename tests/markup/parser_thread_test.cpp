// Where a parse runs: markup that cannot nest deep on the caller's thread,
// deeper markup on the one parser thread, which calls share.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "markup/html_parser.hpp"
#include "markup/large_stack.hpp"
#include "markup/parser_stack.hpp"
#include "tests/support/random_cases.hpp"
#include "tests/support/test_text.hpp"
#include "text/utf.hpp"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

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

TEST(parser_thread, is_one_thread_reused_and_passes_failures_back) {
  std::thread::id first;
  run_on_parser_thread(HHtmlParser::parser_stack_bytes, [&] { first = std::this_thread::get_id(); });
  EXPECT_NE(first, std::this_thread::get_id());
  std::thread::id second;
  run_on_parser_thread(HHtmlParser::parser_stack_bytes, [&] { second = std::this_thread::get_id(); });
  EXPECT_EQ(second, first);
  EXPECT_THROW(run_on_parser_thread(HHtmlParser::parser_stack_bytes, [] { throw std::length_error("x"); }),
               std::length_error);

  // Callers on several threads take turns; each gets its own parse.
  const wide_string deep = nested(2000);
  std::vector<std::thread> callers;
  std::vector<int> full(4, 0);
  for (std::size_t t = 0; t < full.size(); ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) full[t] += parse(deep).full ? 1 : 0;
    });
  }
  for (std::thread& c : callers) c.join();
  for (const int f : full) EXPECT_EQ(f, 5);
}

#ifndef _WIN32
// A child forked after the parser thread was made has no such thread: it
// makes its own.
TEST(parser_thread, a_forked_child_parses_deep_markup) {
  const wide_string deep = nested(3000);
  ASSERT_TRUE(parse(deep).full);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(parse(deep).full && parse(deep).full ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

}  // namespace
