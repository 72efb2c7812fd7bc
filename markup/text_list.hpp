#pragma once

#include <cstddef>
#include <vector>

#include "text/wide_string.hpp"

namespace tintweave {

// An append-only list of wide strings, stored end to end in one buffer that
// the list owns: a parse records hundreds of thousands of short texts, and
// one allocation per entry would cost several times the text itself.
class text_list {
 public:
  void push_back(wide_view text) {
    chars_.append(text);
    ends_.push_back(chars_.size());
  }
  // Room for `chars` units of text in all, so the buffer need not grow by doubling.
  void reserve_text(std::size_t chars) { chars_.reserve(chars); }
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // Entry i, valid until the next push_back.
  wide_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return wide_view(chars_).substr(begin, ends_[i] - begin);
  }
  wide_view back() const { return (*this)[size() - 1]; }
  friend bool operator==(const text_list&, const text_list&) = default;

 private:
  wide_string chars_;
  std::vector<std::size_t> ends_;
};

}  // namespace tintweave
