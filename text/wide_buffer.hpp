#pragma once

// wide_buffer: UTF-16 text that grows without zeroing what it adds. A
// std::u16string can only grow by filling the units it adds, which for a
// decoder that writes every one of them straight after is a second pass over
// the whole text (and over room that text beyond ASCII leaves unused).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>

#include "text/wide_string.hpp"

namespace tintweave {

class wide_buffer {
 public:
  wide_buffer() = default;
  explicit wide_buffer(wide_view text) { append(text); }

  wide_view view() const { return {data_.get(), size_}; }
  operator wide_view() const { return view(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Room for `n` more units after the text, left as it is: write what goes
  // there, then commit how many were written. The room is only ever grown.
  char16_t* room(std::size_t n) {
    if (n > capacity_ - size_) grow(n);
    return data_.get() + size_;
  }
  void commit(std::size_t n) { size_ += n; }
  // Room for `units` in all; the text stays.
  void reserve(std::size_t units) {
    if (units > capacity_) grow(units - size_);
  }
  void append(wide_view text) {
    std::copy(text.begin(), text.end(), room(text.size()));
    commit(text.size());
  }
  // Keeps the first `units` of the text (at most all of it) and the room.
  void truncate(std::size_t units) { size_ = std::min(size_, units); }
  // Frees the text and its room.
  void clear() {
    data_.reset();
    size_ = capacity_ = 0;
  }

 private:
  void grow(std::size_t more) {
    if (more > max_units - size_) throw std::length_error("wide_buffer: too long");
    const std::size_t wanted = std::max(size_ + more, std::min(max_units, 2 * capacity_));
    std::unique_ptr<char16_t[]> grown(new char16_t[wanted]);  // not value-initialised: left unzeroed
    std::copy(data_.get(), data_.get() + size_, grown.get());
    data_ = std::move(grown);
    capacity_ = wanted;
  }

  static constexpr std::size_t max_units = static_cast<std::size_t>(-1) / 2 / sizeof(char16_t);
  std::unique_ptr<char16_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tintweave
