#pragma once

#include <atomic>

namespace tintweave {

// Thrown by a stage that finds its conversion asked to stop: the conversion
// unwinds, and what it made so far is the caller's to drop.
struct conversion_stopped {};

// Asks a conversion under way to stop, from another thread (the dialog's
// Cancel). Each stage looks at it at a coarse grain, where its work comes to
// a natural boundary (the parse every few thousand elements, the report,
// the tree's growing and the rendering each stretch of a block), so that it
// costs nothing on their hot paths and a conversion of any size stops within
// milliseconds.
class conversion_stop {
 public:
  void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
  bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> requested_{false};
};

// Throws conversion_stopped if `stop` (null for a conversion no one stops)
// was requested.
inline void stop_if_requested(const conversion_stop* stop) {
  if (stop != nullptr && stop->requested()) throw conversion_stopped();
}

}  // namespace tintweave
