#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "text/wide_string.hpp"
#include "tree/block_list.hpp"

namespace tintweave {

// The six match names that the grammar's actions carry, as codes: the
// actions and the tree builder pass and compare these, and only the report
// prints the names themselves.
enum class match_name : std::uint8_t { bare_element, tag_begin, tag_end, content, key, val };

// The name of each code, in the order of the codes.
inline constexpr std::array<wide_view, 6> match_name_texts{u"bare-element", u"tag-begin", u"tag-end",
                                                           u"content",      u"key",       u"val"};

constexpr wide_view text_of(match_name name) { return match_name_texts[static_cast<std::size_t>(name)]; }

// A list of match names, one byte per entry, grown and taken as text_list is.
class match_name_list {
 public:
  void push_back(match_name name) { codes_.push_back(name); }
  std::size_t size() const { return codes_.size(); }
  bool empty() const { return codes_.empty(); }
  match_name code(std::size_t i) const { return codes_[i]; }
  // Entry i as its name, e.g. u"tag-begin".
  wide_view operator[](std::size_t i) const { return text_of(codes_[i]); }
  wide_view back() const { return (*this)[size() - 1]; }
  // Takes the first `count` entries, at most stretch_at(0).size() of them.
  void pop_front(std::size_t count) { codes_.pop_front(count); }
  // The codes from entry i on that lie together (see block_list::stretch_at).
  std::span<const match_name> stretch_at(std::size_t i) const { return codes_.stretch_at(i); }
  friend bool operator==(const match_name_list&, const match_name_list&) = default;

 private:
  block_list<match_name> codes_;
};

}  // namespace tintweave
