#pragma once

namespace tintweave::testing {

// Blocks obtained through operator new and not yet returned, in this
// process. Linking allocation_counter.cpp replaces the global operators.
long live_allocations();

// Allocations made through operator new so far, on every thread.
long allocations_made();

// Lets the next `count` allocations succeed and makes every later one throw
// std::bad_alloc, on every thread, until the guard is destroyed.
class allocation_failure {
 public:
  explicit allocation_failure(long count);
  ~allocation_failure();
  allocation_failure(const allocation_failure&) = delete;
  allocation_failure& operator=(const allocation_failure&) = delete;
};

}  // namespace tintweave::testing
