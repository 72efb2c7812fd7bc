#pragma once

// The markup grammar. Private to html_parser.cpp and to the tests and fuzz
// target that check it against its rule-by-rule form; everyone else calls
// HHtmlParser::parse.

#include "markup/char_classes.hpp"
#include "tests/grammar/grammar_parts.hpp"
#include "tests/grammar/match_recorder.hpp"

namespace HHtmlParser {

class html_parser : public spirit::grammar<html_parser> {
 public:
  explicit html_parser(parse_result* result) : result(result) {}

  parse_result* result;           // not owned; every action fills it
  mutable nesting_count nesting;  // elements being matched now, and the most at once

  template <typename ScannerT>
  struct definition {
    using rule_t = spirit::rule<ScannerT>;
    // Only the recursive rule and the start rule are rules: every other rule
    // of the grammar is written as an expression of its own name below and
    // built into them, which matches the same texts without a virtual call
    // per rule and level. The runs repeat a class parser directly, as
    // char_class_parser explains. tests/support/reference_grammar.hpp keeps
    // the plain rule-by-rule form, and the tests and the fuzz target check
    // that both agree.
    rule_t document, element;

    explicit definition(const html_parser& self) {
      using spirit::ch_p;
      using spirit::str_p;
      using tintweave::match_name;
      auto action = [&self](match_name name) { return tintweave::match_recorder{self.result, name}; };
      const auto quote = ch_p(u'"');

      const auto white_space = white_space_parser();
      const auto bare_text = +char_class_parser<tintweave::is_text_char>();
      const auto content_text = +char_class_parser<tintweave::is_tag_char>();
      const auto tag_name = +char_class_parser<tintweave::is_name_char>();
      const auto attribute =
          (+char_class_parser<tintweave::is_key_char>())[action(match_name::key)] >> ch_p(u'=') >>
          ((quote >> (+char_class_parser<tintweave::is_quoted_char>())[action(match_name::val)] >> quote) ||
           tag_name[action(match_name::val)]);
      const auto start_tag =
          ch_p(u'<') >> tag_name[action(match_name::tag_begin)] >> *(white_space >> attribute) >> ch_p(u'>');
      const auto end_tag = str_p(u"</") >> content_text[action(match_name::tag_end)] >> ch_p(u'>');
      const auto element_body =
          !content_text[action(match_name::content)] >> *(element >> !content_text[action(match_name::content)]);

      document = +(element || bare_text[action(match_name::bare_element)]);
      element = nesting_guard(start_tag >> element_body >> end_tag, self.nesting);
    }

    const rule_t& start() const { return document; }
  };
};

}  // namespace HHtmlParser
