#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace tintweave {

// Storage for the nodes of one tree. Nodes are carved one after another out
// of large blocks, and the destructor returns the blocks, which are chained
// through their own first bytes: freeing a tree costs one free per block and
// needs no memory of its own, so it cannot fail even when the heap is
// exhausted. Nothing is destroyed, so only trivially destructible types go in.
class node_arena {
 public:
  node_arena() = default;
  ~node_arena();
  node_arena(const node_arena&) = delete;
  node_arena& operator=(const node_arena&) = delete;

  // A new T made from `args`, owned by the arena.
  template <typename T, typename... Args>
  T& make(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>, "the arena never runs destructors");
    static_assert(alignof(T) <= alignment);
    return *new (allocate(sizeof(T))) T(std::forward<Args>(args)...);
  }

 private:
  static constexpr std::size_t alignment = alignof(void*);
  // Large enough that the allocator maps each block on its own and gives it
  // back to the system when the tree is freed, rather than leaving holes in
  // the heap that the stages after rendering cannot use.
  static constexpr std::size_t block_bytes = std::size_t{1} << 20;

  struct block {
    block* previous;
  };
  void* allocate(std::size_t bytes);

  block* last_ = nullptr;      // newest block, or null before the first node
  std::byte* free_ = nullptr;  // the unused end of last_
  std::byte* end_ = nullptr;
};

}  // namespace tintweave
