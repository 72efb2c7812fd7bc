#include "markup/html_parser.hpp"

#include "markup/html_grammar.hpp"
#include "markup/large_stack.hpp"

namespace HHtmlParser {
namespace {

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
constexpr std::size_t parser_stack_bytes = std::size_t{32} << 20;
#else
constexpr std::size_t parser_stack_bytes = std::size_t{128} << 20;
#endif

}  // namespace

parse_info parse(wide_view text, parse_result& result) {
  parse_info info{0, false, false, -1};
  // Matches do not overlap (but for a rare second "val"), so their texts
  // together fit the input's size: no regrowth of the buffer while parsing.
  result.values.reserve_text(text.size());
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
