/*
 * Checks that the work runs once, that its exception reaches the caller with its type kept, and,
 * on Windows, that the stack is reserved without being committed whole.
 */
#ifdef _WIN32
#define _WIN32_WINNT 0x0602  // GetCurrentThreadStackLimits
#include <windows.h>
#endif

#include "tests/grammar/large_stack.hpp"

#include <gtest/gtest.h>

#include <new>

namespace {

using tintweave::run_with_stack;

TEST(run_with_stack, runs_the_work_and_rethrows_what_it_threw) {
  int runs = 0;
  run_with_stack(1 << 20, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(run_with_stack(1 << 20, [] { throw std::bad_alloc(); }), std::bad_alloc);
}

#ifdef _WIN32
// The parser's stack is large for deep nesting; it must cost address space,
// not memory, until used.
TEST(run_with_stack, reserves_the_stack_and_commits_only_what_is_used) {
  constexpr std::size_t size = 32 << 20;
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  MEMORY_BASIC_INFORMATION bottom{};
  run_with_stack(size, [&] {
    // Gives the limits of the thread that asks, so it must run inside the work.
    GetCurrentThreadStackLimits(&low, &high);
    VirtualQuery(reinterpret_cast<void*>(low), &bottom, sizeof bottom);
  });
  EXPECT_GE(high - low, size);
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
    GTEST_SKIP() << "Wine commits every thread stack whole; the commitment is checked on Windows";
  }
  // The stack grows down from high, so low is the end reached last.
  EXPECT_EQ(bottom.State, static_cast<DWORD>(MEM_RESERVE)) << "the far end of the stack is committed";
}
#endif

}  // namespace
