#include "markup/html_parser.hpp"

#include "markup/html_grammar.hpp"
#include "markup/large_stack.hpp"

namespace HHtmlParser {
namespace {

// Stack for the matcher: each nested element costs a chain of rule calls.
// Measured at about PER_LEVEL bytes per level in the sanitizer build, the
// most expensive one; this holds max_nesting_depth levels with room to spare.
constexpr std::size_t parser_stack_bytes = std::size_t{512} << 20;

}  // namespace

parse_info parse(wide_view text, parse_result& result) {
  parse_info info{0, false, false, -1};
  tintweave::run_with_stack(parser_stack_bytes, [&] {
    const html_parser grammar(&result);
    const char16_t* const first = text.data();
    const auto spirit_info = spirit::parse(first, first + text.size(), grammar);
    info.stop = static_cast<std::size_t>(spirit_info.stop - first);
    info.hit = spirit_info.hit;
    info.full = spirit_info.full;
    info.length = static_cast<std::ptrdiff_t>(spirit_info.length);
  });
  return info;
}

}  // namespace HHtmlParser
