#include "tree/node_arena.hpp"

namespace tintweave {

node_arena::~node_arena() {
  while (last_) {
    block* const previous = last_->previous;
    ::operator delete(last_);
    last_ = previous;
  }
}

void* node_arena::allocate(std::size_t bytes) {
  bytes = (bytes + alignment - 1) / alignment * alignment;
  if (static_cast<std::size_t>(end_ - free_) < bytes) {
    // Every node is far smaller than a block, so a fresh block always fits it.
    auto* const fresh = static_cast<block*>(::operator new(block_bytes));
    fresh->previous = last_;
    last_ = fresh;
    free_ = reinterpret_cast<std::byte*>(fresh) + sizeof(block);
    end_ = reinterpret_cast<std::byte*>(fresh) + block_bytes;
  }
  void* const at = free_;
  free_ += bytes;
  return at;
}

}  // namespace tintweave
