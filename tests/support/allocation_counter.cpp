/*
 * Replaces the global operator new and delete with malloc and free and counts as it goes. The
 * forms here funnel into allocate and release, which share atomic counters, since any thread may
 * allocate.
 */
#include "tests/support/allocation_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> live{0};
std::atomic<long> made{0};
// While `limited`, allocations fail once `remaining` is used up.
std::atomic<bool> limited{false};
std::atomic<long> remaining{0};

void* allocate(std::size_t size) {
  // fetch_sub returns the value before subtracting: a count of 2 gives 2, 1, then 0, so the third
  // request throws.
  if (limited && remaining.fetch_sub(1) <= 0) throw std::bad_alloc();
  // malloc(0) may return null, which would look like exhaustion.
  if (void* p = std::malloc(size ? size : 1)) {
    ++live;
    ++made;
    return p;
  }
  throw std::bad_alloc();
}

void release(void* p) {
  if (!p) return;
  --live;
  std::free(p);
}
}  // namespace

long tintweave::testing::live_allocations() { return live.load(); }
long tintweave::testing::allocations_made() { return made.load(); }

tintweave::testing::allocation_failure::allocation_failure(long count) {
  // Set before the flag, so no thread is limited by a stale budget.
  remaining = count;
  limited = true;
}
tintweave::testing::allocation_failure::~allocation_failure() { limited = false; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
