#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "text/wide_string.hpp"

namespace tintweave {

// The six match names that the grammar's actions carry.
inline constexpr std::array<wide_view, 6> match_names{u"bare-element", u"tag-begin", u"tag-end",
                                                      u"content",      u"key",       u"val"};

// An append-only list of match names, one byte per entry: every entry is one
// of the six, so storing each as its own string would cost far more than
// the text it names.
class match_name_list {
 public:
  // Throws std::invalid_argument for a name outside the six.
  void push_back(wide_view name) {
    for (std::size_t i = 0; i < match_names.size(); ++i) {
      if (match_names[i] == name) {
        codes_.push_back(static_cast<std::uint8_t>(i));
        return;
      }
    }
    throw std::invalid_argument("not a match name");
  }
  std::size_t size() const { return codes_.size(); }
  bool empty() const { return codes_.empty(); }
  wide_view operator[](std::size_t i) const { return match_names[codes_[i]]; }
  wide_view back() const { return (*this)[size() - 1]; }
  friend bool operator==(const match_name_list&, const match_name_list&) = default;

 private:
  std::vector<std::uint8_t> codes_;
};

}  // namespace tintweave
