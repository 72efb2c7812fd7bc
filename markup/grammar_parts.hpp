#pragma once

// The Spirit pieces the markup grammars are built from: character-class and
// nesting parsers, and the call that runs a grammar over a text. The rules
// themselves are in html_grammar.hpp.

#include <cstddef>

#include <boost/spirit/include/classic_core.hpp>

#include "markup/html_parser.hpp"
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
