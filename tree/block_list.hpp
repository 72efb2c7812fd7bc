#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace tintweave {

// A sequence appended at the back and taken from the front, held in blocks of
// 1 MiB. Growing never copies, and a block is freed as soon as every entry in
// it has been taken. The blocks are large enough that the allocator maps each
// one apart and gives it back to the system when it is freed, so a record
// taken from the front makes room for what is built from it. A list that is
// known to stay short takes smaller blocks (size_for): a small conversion
// then costs no megabyte from the allocator, which a library's caller
// repeating it pays for in growing and trimming the heap.
template <typename T>
class block_list {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Blocks no larger than `entries` need, rounded up to a power of two, for
  // a list that will seldom hold more; only while the list has no block.
  void size_for(std::size_t entries) {
    if (!blocks_.empty()) return;
    shift_ = 0;
    while (shift_ < largest_shift && (std::size_t{1} << shift_) < entries) ++shift_;
  }

  void push_back(const T& value) {
    if (tail_ == tail_end_) add_block();
    *tail_++ = value;
  }
  // Takes the first entry; the list must not be empty.
  void pop_front() { pop_front(1); }
  // Takes the first `count` entries, at most stretch_at(0).size() of them.
  void pop_front(std::size_t count) {
    begin_ += count;
    head_ += count;
    if (head_ == head_end_) drop_first_block();
  }
  // The entries from entry i on that lie together in its block, at least one
  // for i < size(): read through the span, they need no lookup each.
  std::span<const T> stretch_at(std::size_t i) const {
    const std::size_t at = begin_ + i;
    const std::size_t in_block = at & (per_block() - 1);
    return {blocks_[at >> shift_].get() + in_block, std::min(per_block() - in_block, size() - i)};
  }

  std::size_t size() const { return end() - begin_; }
  bool empty() const { return begin_ == end(); }
  const T& operator[](std::size_t i) const {
    const std::size_t at = begin_ + i;
    return blocks_[at >> shift_][at & (per_block() - 1)];
  }
  // Entries never move, so a reference stays valid until its entry is taken.
  T& operator[](std::size_t i) {
    const std::size_t at = begin_ + i;
    return blocks_[at >> shift_][at & (per_block() - 1)];
  }
  const T& front() const { return *head_; }
  const T& back() const { return (*this)[size() - 1]; }

  friend bool operator==(const block_list& a, const block_list& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  static constexpr int shift_of(std::size_t n) { return n > 1 ? 1 + shift_of(n / 2) : 0; }
  static constexpr int largest_shift = shift_of((std::size_t{1} << 20) / sizeof(T));
  std::size_t per_block() const { return std::size_t{1} << shift_; }
  // Entries counted from the first ever appended, as begin_ is: told by
  // where the tail is, so that appending moves the tail alone.
  std::size_t end() const { return tail_base_ + static_cast<std::size_t>(tail_ - tail_start_); }

  // Out of line, as they are seldom called: the calls above then stay a few
  // instructions each, with no registers to save.
  [[gnu::noinline]] void drop_first_block() {
    // Freed, and reading goes on in the next, if there is one yet.
    const std::size_t next = begin_ >> shift_;
    blocks_[next - 1].reset();
    head_ = next < blocks_.size() ? blocks_[next].get() : nullptr;
    head_end_ = head_ ? head_ + per_block() : nullptr;
  }
  [[gnu::noinline]] void add_block() {
    // Left uninitialised (no zeroing): each entry is written before it is read.
    blocks_.push_back(std::unique_ptr<T[]>(new T[per_block()]));
    tail_base_ = end();
    tail_start_ = tail_ = blocks_.back().get();
    tail_end_ = tail_ + per_block();
    if (!head_) {
      head_ = tail_;
      head_end_ = tail_end_;
    }
  }

  std::vector<std::unique_ptr<T[]>> blocks_;  // those before begin_'s are freed
  int shift_ = largest_shift;                 // a block holds 2^shift_ entries
  std::size_t begin_ = 0;                     // entries counted from the first ever appended
  std::size_t tail_base_ = 0;                 // the entries before the last block
  // The first entry and the end of its block, and where the next entry goes
  // and the end of the last block: the two ends of the list, so that taking
  // an entry touches nothing else but the count, and appending one nothing
  // else.
  T* head_ = nullptr;
  T* head_end_ = nullptr;
  T* tail_start_ = nullptr;  // the last block
  T* tail_ = nullptr;
  T* tail_end_ = nullptr;
};

}  // namespace tintweave
