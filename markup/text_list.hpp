#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "text/wide_string.hpp"
#include "tree/block_list.hpp"

namespace tintweave {

// A list of texts that all lie in one source text, appended at the back and
// taken from the front, each stored as its offset and length there (8 bytes)
// rather than as a copy: a parse records hundreds of thousands of matches,
// and copies would hold the markup a second time.
class text_list {
  struct span {
    std::uint32_t offset;  // UTF-16 units from the start of source_
    std::uint32_t length;
  };

 public:
  // The text that entries point into (at most 2^32 - 1 units); it must
  // outlive the list.
  void set_source(wide_view source) { source_ = source; }
  wide_view source() const { return source_; }

  // `text` must be a stretch of source().
  void push_back(wide_view text) { push_back(static_cast<std::size_t>(text.data() - source_.data()), text.size()); }
  // The stretch [offset, offset + length) of source().
  void push_back(std::size_t offset, std::size_t length) {
    spans_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
  }
  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  // Entry i, a view into source().
  wide_view operator[](std::size_t i) const { return source_.substr(spans_[i].offset, spans_[i].length); }
  wide_view back() const { return (*this)[size() - 1]; }
  // Takes the first `count` entries, at most stretch_at(0).size() of them.
  void pop_front(std::size_t count) { spans_.pop_front(count); }

  // The entries from entry i on that lie together (see block_list::stretch_at).
  class stretch {
   public:
    stretch(const char16_t* source, std::span<const span> spans) : source_(source), spans_(spans) {}
    std::size_t size() const { return spans_.size(); }
    wide_view operator[](std::size_t k) const { return {source_ + spans_[k].offset, spans_[k].length}; }

   private:
    const char16_t* source_;
    std::span<const span> spans_;
  };
  stretch stretch_at(std::size_t i) const { return {source_.data(), spans_.stretch_at(i)}; }
  // Equal when the entries hold equal texts, wherever they lie.
  friend bool operator==(const text_list& a, const text_list& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

 private:
  wide_view source_;
  block_list<span> spans_;
};

}  // namespace tintweave
