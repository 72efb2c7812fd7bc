#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TINTWEAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTWEAVE_ASAN 1
#endif
#endif

namespace HHtmlParser {

// Stack for the matcher: each nested element costs a chain of rule calls,
// measured at 2 to 3 KB a level in the Debug build with AddressSanitizer and
// under 0.4 KB optimised, so max_nesting_depth levels need some 30 MB and
// 4 MB. Reserved address space that the system commits as the matcher reaches
// it (Wine commits a thread's stack whole); kept small where it can be, for
// systems that cap the address space.
#if defined(NDEBUG) && !defined(TINTWEAVE_ASAN)
inline constexpr std::size_t parser_stack_bytes = std::size_t{32} << 20;
#else
inline constexpr std::size_t parser_stack_bytes = std::size_t{128} << 20;
#endif

}  // namespace HHtmlParser
