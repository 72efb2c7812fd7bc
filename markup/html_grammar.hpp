#pragma once

// The markup grammar on Spirit classic. Private to html_parser.cpp (and the
// tests that pin its stack use); everyone else calls HHtmlParser::parse.

#include <cstddef>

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

// One character of a class that the rules write as a chain of differences,
// such as any_char - '<' - '/', tested at once instead of through a parser
// call per operand. It fails exactly as the chain does: at the end of the
// text without moving, and on an excluded character after consuming it (the
// excluding operand matched it), which is where a failed first character
// leaves a repetition and so where a parse without a hit stops.
template <bool (*Excluded)(char16_t)>
struct char_class_parser : spirit::parser<char_class_parser<Excluded>> {
  using self_t = char_class_parser<Excluded>;
  template <typename ScannerT>
  struct result {
    using type = typename spirit::match_result<ScannerT, spirit::nil_t>::type;
  };

  template <typename ScannerT>
  typename spirit::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const {
    if (scan.at_end()) return scan.no_match();
    const auto start = scan.first;
    const auto c = static_cast<char16_t>(*scan);
    ++scan.first;
    if (Excluded(c)) return scan.no_match();
    return scan.create_match(1, spirit::nil_t(), start, scan.first);
  }
};

// The classes of the rules, as the characters each chain excludes.
constexpr bool not_text_char(char16_t c) { return c == u'<' || c == u'/'; }                   // text_char
constexpr bool not_tag_char(char16_t c) { return not_text_char(c) || c == u'>'; }            // tag_char
constexpr bool not_name_char(char16_t c) { return not_tag_char(c) || tintweave::is_markup_space(c); }
constexpr bool not_key_char(char16_t c) { return c == u'=' || c == u'>'; }                    // any_char - '=' - '>'
constexpr bool not_quoted_char(char16_t c) { return not_tag_char(c) || c == u'"'; }           // tag_char - quote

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
      const auto bare_text = +char_class_parser<not_text_char>();
      const auto content_text = +char_class_parser<not_tag_char>();
      const auto tag_name = +char_class_parser<not_name_char>();
      const auto attribute = (+char_class_parser<not_key_char>())[action(match_name::key)] >> ch_p(u'=') >>
                             ((quote >> (+char_class_parser<not_quoted_char>())[action(match_name::val)] >> quote) ||
                              tag_name[action(match_name::val)]);
      const auto start_tag =
          ch_p(u'<') >> tag_name[action(match_name::tag_begin)] >> *(white_space >> attribute) >> ch_p(u'>');
      const auto end_tag = str_p(u"</") >> content_text[action(match_name::tag_end)] >> ch_p(u'>');
      const auto element_body =
          !content_text[action(match_name::content)] >> *(element >> !content_text[action(match_name::content)]);

      document = +(element || bare_text[action(match_name::bare_element)]);
      element = nesting_guard(start_tag >> element_body >> end_tag, self.depth);
    }

    const rule_t& start() const { return document; }
  };
};

#if defined(__SANITIZE_ADDRESS__)
#define TINTWEAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTWEAVE_ASAN 1
#endif
#endif

// Stack for the matcher: each nested element costs a chain of rule calls,
// measured at 2 to 3 KB a level in the Debug build with AddressSanitizer and
// under 0.4 KB optimised, so max_nesting_depth levels need some 30 MB and
// 4 MB. Reserved address space, committed only as it is touched; kept small
// where it can be, for systems that cap the address space.
#if defined(NDEBUG) && !defined(TINTWEAVE_ASAN)
inline constexpr std::size_t parser_stack_bytes = std::size_t{32} << 20;
#else
inline constexpr std::size_t parser_stack_bytes = std::size_t{128} << 20;
#endif

// Matches the whole of `text` once with `Grammar` (html_parser, or a grammar
// of its form) on the calling thread, filling `result`, which it binds to
// `text`.
template <typename Grammar>
parse_info match_with(wide_view text, parse_result& result) {
  // Spirit classic builds the rules of every grammar of one type in a helper
  // that it makes on first use and frees with the last grammar that used it.
  // Making the helper is not safe when memory runs out (its shared_ptr frees
  // the half-built helper, then the new-expression frees it again), and a
  // rule set that fails to build leaks it. One idle grammar, kept for the
  // process, keeps the helper alive: after the first parse, a failing
  // allocation inside Spirit only throws.
  static const bool helper_kept = [] {
    static const Grammar idle(nullptr);
    const char16_t nothing = 0;
    spirit::parse(&nothing, &nothing, idle);  // builds idle's rules; an empty text calls no action
    return true;
  }();
  (void)helper_kept;
  result.set_markup(text);
  const Grammar grammar(&result);
  const char16_t* const first = text.data();
  const auto info = spirit::parse(first, first + text.size(), grammar);
  return {static_cast<std::size_t>(info.stop - first), info.hit, info.full, static_cast<std::ptrdiff_t>(info.length)};
}

}  // namespace HHtmlParser
