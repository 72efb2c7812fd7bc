/*
 * Runs the grammar match on a stack of parser_stack_bytes and provides one shared mutex.
 */
#include "markup/html_parser.hpp"

#include "markup/html_grammar.hpp"
#include "markup/large_stack.hpp"
#include "markup/parser_stack.hpp"

namespace HHtmlParser {

std::mutex& grammar_registry_lock() {
  static std::mutex lock;
  return lock;
}

parse_info parse(wide_view text, parse_result& result) {
  parse_info info{};
  // Returns only once the match has ended, so `info` can be captured by reference.
  tintweave::run_with_stack(parser_stack_bytes, [&] { info = match_with<html_parser>(text, result); });
  return info;
}

}  // namespace HHtmlParser
