#include "tests/grammar/html_parser.hpp"

#include <algorithm>

#include "tests/grammar/html_grammar.hpp"
#include "tests/grammar/large_stack.hpp"
#include "tests/grammar/parser_stack.hpp"

namespace HHtmlParser {

std::mutex& grammar_registry_lock() {
  static std::mutex lock;
  return lock;
}

// Wherever the matcher stands, everything before it was read as text (which
// holds no '<'), as whole start tags and end tags, each ending at the first
// '>' after its '<' (no name, key or value holds a '>'), and as the start tag
// being read. So the elements it is inside are the start tags before it less
// the end tags: counting them tag by tag, a '<' inside a tag (a key may hold
// "<" and "</") counted as nothing, bounds the depth everywhere it can stand;
// one more for the element it may be trying there (at an end tag, say).
// Past a tag that fails, the matcher never goes.
std::size_t nesting_bound(wide_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  const auto end = text.end();
  auto at = std::find(text.begin(), end, u'<');
  while (at != end) {
    if (at + 1 != end && at[1] == u'/') {
      if (depth > 0) --depth;
    } else {
      deepest = std::max(deepest, ++depth);
    }
    const auto close = std::find(at + 1, end, u'>');
    if (close == end) break;
    at = std::find(close + 1, end, u'<');
  }
  return deepest + 1;
}

parse_info parse(wide_view text, parse_result& result) {
  if (nesting_bound(text) <= caller_thread_depth) return match_with<html_parser>(text, result);
  parse_info info{};
  tintweave::run_with_stack(parser_stack_bytes, [&] { info = match_with<html_parser>(text, result); });
  return info;
}

}  // namespace HHtmlParser
