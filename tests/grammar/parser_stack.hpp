#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TINTWEAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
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

// How deep markup may nest and still be matched on the caller's thread: what
// fits in 256 KiB of stack, a quarter of the smallest default thread stack of
// the systems built for (1 MiB on Windows), at the costs per level above.
// Measured: 0.1 KB a level optimised, 1.5 KB in the Debug build with
// AddressSanitizer, and some 4 KB and 20 KB besides.
#if defined(NDEBUG) && !defined(TINTWEAVE_ASAN)
inline constexpr std::size_t caller_thread_depth = 500;
#else
inline constexpr std::size_t caller_thread_depth = 100;  // 170 KB; markup under 100 levels stays in place
#endif

}  // namespace HHtmlParser
