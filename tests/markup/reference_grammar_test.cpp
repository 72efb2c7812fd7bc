// The grammar's runs test character classes directly; this keeps the plain
// rule-by-rule form of the same grammar (every run through its rule, every
// class a chain of differences) and checks on many texts that both give the
// same outcome, the same named matches and the same tree.
#include <gtest/gtest.h>

#include <random>

#include "markup/html_grammar.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace HHtmlParser;
using tintweave::wide_string;

class reference_parser : public spirit::grammar<reference_parser> {
 public:
  explicit reference_parser(parse_result* result) : result(result) {}
  parse_result* result;
  mutable int depth = 0;

  template <typename ScannerT>
  struct definition {
    using rule_t = spirit::rule<ScannerT>;
    rule_t document, element, start_tag, element_body, end_tag, any_char, white_space, bare_text, attribute,
        text_char, tag_char, content_text, tag_name;

    explicit definition(const reference_parser& self) {
      using spirit::ch_p;
      using spirit::str_p;
      auto action = [&self](const char16_t* name) { return tintweave::match_recorder{self.result, name}; };
      const auto quote = ch_p(u'"');
      document = +(element || bare_text[action(u"bare-element")]);
      any_char = spirit::anychar_p;
      element = nesting_guard(start_tag >> element_body >> end_tag, self.depth);
      start_tag = ch_p(u'<') >> tag_name[action(u"tag-begin")] >> *(white_space >> attribute) >> ch_p(u'>');
      attribute = (+(any_char - ch_p(u'=') - ch_p(u'>')))[action(u"key")] >> ch_p(u'=') >>
                  ((quote >> (+(tag_char - quote))[action(u"val")] >> quote) || tag_name[action(u"val")]);
      end_tag = str_p(u"</") >> content_text[action(u"tag-end")] >> ch_p(u'>');
      element_body = !content_text[action(u"content")] >> *(element >> !content_text[action(u"content")]);
      white_space = white_space_parser();
      text_char = any_char - ch_p(u'<') - ch_p(u'/');
      tag_char = text_char - ch_p(u'>');
      bare_text = +text_char;
      content_text = +tag_char;
      tag_name = +(tag_char - white_space);
    }
    const rule_t& start() const { return document; }
  };
};

struct outcome {
  std::size_t stop;
  bool hit;
  bool full;
  std::ptrdiff_t length;
  tintweave::testing::match_list matches;
  std::string tree;
  bool operator==(const outcome&) const = default;
};

template <typename Grammar>
outcome run(const wide_string& text) {
  parse_result result;
  const Grammar grammar(&result);
  const char16_t* first = text.data();
  const auto info = spirit::parse(first, first + text.size(), grammar);
  tintweave::string_console dump;
  result.builder.root().dump(dump, 0);
  return {static_cast<std::size_t>(info.stop - first), info.hit, info.full, info.length,
          tintweave::testing::matches_of(result), dump.text};
}

TEST(reference_grammar, same_outcome_on_random_texts) {
  // Pieces that steer the grammar into every rule, failure and class edge.
  const std::vector<wide_string> pieces{u"<",  u">",    u"</",    u"/",     u"=",     u"\"",   u" ",   u"  ",
                                        u"\r\n", u"\t", u"\u00A0", u"\u3000", u"b",   u"i",    u"font", u"color",
                                        u"x",  u"<b>", u"</b>",  u"<font color=", u"red", u"#f00", u"\u8D64", u"\U0001F600"};
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int n = 0; n < 20000; ++n) {
    wide_string text;
    for (int k = length(rng); k > 0; --k) text += pieces[pick(rng)];
    ASSERT_EQ(run<html_parser>(text), run<reference_parser>(text)) << "text: " << tintweave::testing::u8(text);
  }
}

}  // namespace
