// The golden tables: whole diagnostics for every reason the grammar can stop
// for, and whole lint notes, one test per example so a failure names it.
#include <gtest/gtest.h>

#include <set>

#include "diagnose/diagnose_markup.hpp"
#include "markup/markup_scan.hpp"
#include "tests/support/examples_file.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::example;

// Standard error for `markup` read from "page.txt", without colour.
std::string diagnostics_for(const std::string& markup, bool lint) {
  const wide_string text = tintweave::testing::w(markup);
  parse_result result;
  const auto info = read_markup(text, result);
  const auto found = diagnose::diagnose_markup(text, info, {.lint = lint});
  return diagnose::format_diagnostics(text, found.diagnostics, "page.txt", false);
}

// "## crlf-lines: ..." names its test crlf_lines.
std::string name_of(const ::testing::TestParamInfo<example>& info) {
  return tintweave::testing::test_name(info.param.heading.substr(0, info.param.heading.find(':')));
}

std::vector<example> load(const char* file) {
  auto examples = tintweave::testing::load_examples(std::string(TINTWEAVE_DIAGNOSE_EXAMPLES) + "/" + file);
  if (examples.empty()) throw std::runtime_error(std::string("no examples in ") + file);
  return examples;
}

class stop_examples : public ::testing::TestWithParam<example> {};
class lint_examples : public ::testing::TestWithParam<example> {};

TEST_P(stop_examples, diagnostic) { EXPECT_EQ(diagnostics_for(GetParam().markup, false), GetParam().expected); }
TEST_P(lint_examples, notes) { EXPECT_EQ(diagnostics_for(GetParam().markup, true), GetParam().expected); }

// The golden table is the list of reasons: each one has its example there
// (but for the nesting limit, whose markup is too long for one line: see scan_test.cpp).
TEST(stop_examples_file, shows_every_reason) {
  std::set<stop_reason> shown;
  for (const auto& e : load("stop_examples.txt")) {
    const auto scan = scan_markup(tintweave::testing::w(e.markup));
    if (scan.fault) shown.insert(scan.fault->reason);
  }
  for (auto r = stop_reason::empty_text; r <= last_stop_reason; r = static_cast<stop_reason>(static_cast<int>(r) + 1)) {
    if (r == stop_reason::nesting_too_deep) continue;
    EXPECT_TRUE(shown.count(r)) << "no example for reason " << static_cast<int>(r);
  }
}

INSTANTIATE_TEST_SUITE_P(diagnostics, stop_examples, ::testing::ValuesIn(load("stop_examples.txt")), name_of);
INSTANTIATE_TEST_SUITE_P(lint, lint_examples, ::testing::ValuesIn(load("lint_examples.txt")), name_of);

}  // namespace
