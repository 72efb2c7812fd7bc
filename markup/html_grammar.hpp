#pragma once

// The markup grammar on Spirit classic. Private to html_parser.cpp (and the
// tests that pin its stack use); everyone else calls HHtmlParser::parse.

#include <boost/spirit/include/classic_core.hpp>

#include "markup/html_parser.hpp"
#include "markup/match_recorder.hpp"
#include "markup/white_space.hpp"

namespace HHtmlParser {

namespace spirit = boost::spirit::classic;

// One white-space character of the fixed class.
struct white_space_parser : spirit::char_parser<white_space_parser> {
  template <typename CharT>
  bool test(CharT ch) const {
    return tintweave::is_markup_space(static_cast<char16_t>(ch));
  }
};

// Fails its subject once `max_nesting_depth` of them are active, so nesting
// cannot exhaust the stack; below the limit it is transparent.
template <typename SubjectT>
struct nesting_guard : spirit::unary<SubjectT, spirit::parser<nesting_guard<SubjectT>>> {
  using self_t = nesting_guard<SubjectT>;
  using base_t = spirit::unary<SubjectT, spirit::parser<self_t>>;
  template <typename ScannerT>
  struct result {
    using type = typename spirit::parser_result<SubjectT, ScannerT>::type;
  };

  nesting_guard(const SubjectT& subject, int& depth) : base_t(subject), depth(&depth) {}

  template <typename ScannerT>
  typename spirit::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const {
    if (*depth >= max_nesting_depth) return scan.no_match();
    struct level {
      int* depth;
      explicit level(int* d) : depth(d) { ++*depth; }
      ~level() { --*depth; }
    } guard(depth);
    return this->subject().parse(scan);
  }

  int* depth;
};

class html_parser : public spirit::grammar<html_parser> {
 public:
  explicit html_parser(parse_result* result) : result(result) {}

  parse_result* result;   // not owned; every action fills it
  mutable int depth = 0;  // elements being matched right now

  template <typename ScannerT>
  struct definition {
    using rule_t = spirit::rule<ScannerT>;
    rule_t document, element, start_tag, element_body, end_tag, any_char, white_space, bare_text, attribute,
        text_char, tag_char, content_text, tag_name;

    explicit definition(const html_parser& self) {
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

}  // namespace HHtmlParser
