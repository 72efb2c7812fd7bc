#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace tintweave {

// A sequence appended at the back and taken from the front, held in blocks of
// 1 MiB. Growing never copies, and a block is freed as soon as every entry in
// it has been taken. The blocks are large enough that the allocator maps each
// one apart and gives it back to the system when it is freed, so a record
// taken from the front makes room for what is built from it.
template <typename T>
class block_list {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  void push_back(const T& value) {
    // Left uninitialised (no zeroing): each entry is written before it is read.
    if (end_ / per_block == blocks_.size()) blocks_.push_back(std::unique_ptr<T[]>(new T[per_block]));
    blocks_[end_ / per_block][end_ % per_block] = value;
    ++end_;
  }
  // Takes the first entry; the list must not be empty.
  void pop_front() {
    ++begin_;
    if (begin_ % per_block == 0) blocks_[begin_ / per_block - 1].reset();
  }

  std::size_t size() const { return end_ - begin_; }
  bool empty() const { return begin_ == end_; }
  const T& operator[](std::size_t i) const {
    const std::size_t at = begin_ + i;
    return blocks_[at / per_block][at % per_block];
  }
  // Entries never move, so a reference stays valid until its entry is taken.
  T& operator[](std::size_t i) {
    const std::size_t at = begin_ + i;
    return blocks_[at / per_block][at % per_block];
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size() - 1]; }

  friend bool operator==(const block_list& a, const block_list& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t per_block = (std::size_t{1} << 20) / sizeof(T);

  std::vector<std::unique_ptr<T[]>> blocks_;  // those before begin_'s are freed
  std::size_t begin_ = 0;                     // entries counted from the first ever appended
  std::size_t end_ = 0;
};

}  // namespace tintweave
