// The grammar and its rule-by-rule reference give the same outcome, the same
// named matches and the same tree on many texts, and so does the hand
// reading that the conversions use.
#include <gtest/gtest.h>

#include <random>

#include "markup/markup_scan.hpp"
#include "tests/grammar/html_grammar.hpp"
#include "tests/grammar/reference_grammar.hpp"
#include "tests/support/random_cases.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace HHtmlParser;
using tintweave::wide_string;

struct outcome {
  std::size_t stop;
  bool hit;
  bool full;
  std::ptrdiff_t length;
  int deepest;
  tintweave::testing::match_list matches;
  std::string tree;
  bool operator==(const outcome&) const = default;
};

std::string dump_of(const parse_result& result) {
  tintweave::string_console dump;
  result.builder.dump(dump);
  return dump.text;
}

template <typename Grammar>
outcome run(const wide_string& text) {
  parse_result result;
  const parse_info info = match_with<Grammar>(text, result);
  return {info.stop,      info.hit, info.full, info.length, info.deepest, tintweave::testing::matches_of(result),
          dump_of(result)};
}

// The parser, which the conversions use: its record, and the tree it grows
// when it records nothing.
outcome read_by_hand(const wide_string& text) {
  parse_result recorded;
  const parse_info info = tintweave::read_markup(text, recorded);
  parse_result grown;
  grown.record_matches = false;
  tintweave::read_markup(text, grown);
  return {info.stop,     info.hit, info.full, info.length, info.deepest, tintweave::testing::matches_of(recorded),
          dump_of(grown)};
}

TEST(reference_grammar, same_outcome_on_random_texts) {
  // Pieces that steer the grammar into every rule, failure and class edge.
  const std::vector<wide_string> pieces{
      u"<",      u">",      u"</",     u"/",         u"=",    u"\"",    u" ", u"  ",  u"\r\n", u"\t",
      u"\u00A0", u"\u3000", u"b",      u"i",         u"font", u"color", u"x", u"<b>", u"</b>", u"<font color=",
      u"red",    u"#f00",   u"\u8D64", u"\U0001F600"};
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int n = 0; n < tintweave::testing::random_cases(20000); ++n) {
    wide_string text;
    for (int k = length(rng); k > 0; --k) text += pieces[pick(rng)];
    const outcome parsed = run<html_parser>(text);
    ASSERT_EQ(parsed, run<reference_parser>(text)) << "text: " << tintweave::testing::u8(text);
    ASSERT_EQ(read_by_hand(text), parsed) << "by hand, text: " << tintweave::testing::u8(text);
  }
}

}  // namespace
