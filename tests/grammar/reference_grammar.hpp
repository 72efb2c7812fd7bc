/*
 * Spells out the markup grammar with a stored rule for each part, reporting named matches through
 * match_recorder into a result it does not own. A document is a run of elements and bare text;
 * element recurses through element_body, under a nesting count that all levels of the parse share.
 */
#pragma once

// The grammar in its plain rule-by-rule form: every run through its rule,
// every character class a chain of differences. The grammar proper tests
// classes directly; tests and the fuzz target check that both agree.

#include "tests/grammar/html_grammar.hpp"

namespace HHtmlParser {

class reference_parser : public spirit::grammar<reference_parser> {
 public:
  explicit reference_parser(parse_result* result) : result(result) {}
  parse_result* result;
  // Mutable because the definition sees the grammar as const while the guard must still count.
  mutable nesting_count nesting;

  template <typename ScannerT>
  struct definition {
    using rule_t = spirit::rule<ScannerT>;
    rule_t document, element, start_tag, element_body, end_tag, any_char, white_space, bare_text, attribute, text_char,
        tag_char, content_text, tag_name;

    explicit definition(const reference_parser& self) {
      using spirit::ch_p;
      using spirit::str_p;
      using tintweave::match_name;
      auto action = [&self](match_name name) { return tintweave::match_recorder{self.result, name}; };
      const auto quote = ch_p(u'"');
      document = +(element || bare_text[action(match_name::bare_element)]);
      any_char = spirit::anychar_p;
      element = nesting_guard(start_tag >> element_body >> end_tag, self.nesting);
      start_tag = ch_p(u'<') >> tag_name[action(match_name::tag_begin)] >> *(white_space >> attribute) >> ch_p(u'>');
      // A key runs to the first '=' or '>', so it may hold spaces or '/'. In Spirit, a || b also
      // matches a followed by b, so a bare value may directly follow a quoted one.
      attribute =
          (+(any_char - ch_p(u'=') - ch_p(u'>')))[action(match_name::key)] >> ch_p(u'=') >>
          ((quote >> (+(tag_char - quote))[action(match_name::val)] >> quote) || tag_name[action(match_name::val)]);
      end_tag = str_p(u"</") >> content_text[action(match_name::tag_end)] >> ch_p(u'>');
      element_body =
          !content_text[action(match_name::content)] >> *(element >> !content_text[action(match_name::content)]);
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

}  // namespace HHtmlParser
