#pragma once

// The Spirit pieces the markup grammars are built from: character-class and
// nesting parsers, and the call that runs a grammar over a text. The rules
// themselves are in html_grammar.hpp.

#include <cstddef>
#include <mutex>
#include <optional>

#include <boost/spirit/include/classic_core.hpp>

#include "markup/char_classes.hpp"
#include "tests/grammar/html_parser.hpp"

namespace HHtmlParser {

namespace spirit = boost::spirit::classic;

// One white-space character of the fixed class.
struct white_space_parser : spirit::char_parser<white_space_parser> {
  template <typename CharT>
  bool test(CharT ch) const {
    return tintweave::is_markup_space(static_cast<char16_t>(ch));
  }
};

// One character of a class (markup/char_classes.hpp) that the rules write as
// a chain of differences, such as any_char - '<' - '/', tested at once
// instead of through a parser call per operand. It fails exactly as the chain
// does: at the end of the text without moving, and on a character outside the
// class after consuming it (the excluding operand matched it), which is where
// a failed first character leaves a repetition and so where a parse without
// a hit stops.
template <bool (*InClass)(char16_t)>
struct char_class_parser : spirit::parser<char_class_parser<InClass>> {
  using self_t = char_class_parser<InClass>;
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
    if (!InClass(c)) return scan.no_match();
    return scan.create_match(1, spirit::nil_t(), start, scan.first);
  }
};

// The elements being matched right now, and the most there have been at once.
struct nesting_count {
  int depth = 0;
  int deepest = 0;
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

  nesting_guard(const SubjectT& subject, nesting_count& count) : base_t(subject), count(&count) {}

  template <typename ScannerT>
  typename spirit::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const {
    if (count->depth >= max_nesting_depth) return scan.no_match();
    struct level {
      nesting_count* count;
      explicit level(nesting_count* c) : count(c) {
        if (++count->depth > count->deepest) count->deepest = count->depth;
      }
      ~level() { --count->depth; }
    } guard(count);
    return this->subject().parse(scan);
  }

  nesting_count* count;
};

// Spirit classic keeps one registry for the process: grammar objects draw
// ids from a shared supply, and each grammar type's helper holds the rules of
// every object of that type in one vector. None of it is locked (short of
// Boost.Thread), so making, defining and destroying a grammar take this lock;
// the match itself runs outside it.
std::mutex& grammar_registry_lock();

// A grammar whose registration, rules and release are made under the
// registry lock, so that conversions on several threads may each hold one.
template <typename Grammar>
class registered_grammar {
 public:
  using scanner_t = spirit::scanner<const char16_t*>;

  explicit registered_grammar(parse_result* result) {
    keep_helper();
    const std::lock_guard<std::mutex> hold(grammar_registry_lock());
    grammar_.emplace(result);
    rule_ = &spirit::impl::get_definition<Grammar, spirit::parser_context<>, scanner_t>(&*grammar_).start();
  }
  ~registered_grammar() {
    const std::lock_guard<std::mutex> hold(grammar_registry_lock());
    grammar_.reset();
  }
  registered_grammar(const registered_grammar&) = delete;
  registered_grammar& operator=(const registered_grammar&) = delete;

  const Grammar& get() const { return *grammar_; }
  // The start rule, as the grammar's own parse calls it.
  const typename Grammar::template definition<scanner_t>::rule_t& start() const { return *rule_; }

 private:
  // The helper that holds a type's rules is made on first use and freed with
  // the last grammar that used it. Making it is not safe when memory runs out
  // (its shared_ptr frees the half-built helper, then the new-expression
  // frees it again), and a rule set that fails to build leaks it. One idle
  // grammar, kept for the process, keeps the helper alive: after the first
  // parse, a failing allocation inside Spirit only throws.
  static void keep_helper() {
    static const bool kept = [] {
      const std::lock_guard<std::mutex> hold(grammar_registry_lock());
      static const Grammar idle(nullptr);
      spirit::impl::get_definition<Grammar, spirit::parser_context<>, scanner_t>(&idle);
      return true;
    }();
    (void)kept;
  }

  std::optional<Grammar> grammar_;
  const typename Grammar::template definition<scanner_t>::rule_t* rule_ = nullptr;
};

// Matches the whole of `text` once with `Grammar` (html_parser, or a grammar
// of its form) on the calling thread, filling `result`, which it binds to
// `text`.
template <typename Grammar>
parse_info match_with(wide_view text, parse_result& result) {
  result.set_markup(text);
  const registered_grammar<Grammar> grammar(&result);
  const char16_t* first = text.data();
  const char16_t* const last = first + text.size();
  // What spirit::parse does with a grammar, but with the rules fetched above.
  const typename registered_grammar<Grammar>::scanner_t scan(first, last);
  const auto hit = grammar.start().parse(scan);
  const bool matched = static_cast<bool>(hit);
  return {static_cast<std::size_t>(first - text.data()), matched, matched && first == last,
          static_cast<std::ptrdiff_t>(hit.length()), grammar.get().nesting.deepest};
}

}  // namespace HHtmlParser
