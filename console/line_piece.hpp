#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tintweave {

// Up to 32 bytes of a line, kept in an array of that size so that it is
// copied as one block of constant size: the copy writes all 32, and the
// line goes on after the first `size`. The fixed words of many lines (a
// report's column, the trace's entering of an element) are made into
// pieces once.
struct line_piece {
  static constexpr std::size_t capacity = 32;

  std::array<char, capacity> bytes{};
  std::size_t size = 0;

  constexpr line_piece() = default;
  // The first `capacity` bytes of `text`.
  constexpr explicit line_piece(std::string_view text) : size(std::min(text.size(), capacity)) {
    std::copy_n(text.begin(), size, bytes.begin());
  }

  // `to` must have room for all `capacity` bytes.
  char* copy_to(char* to) const {
    std::memcpy(to, bytes.data(), capacity);
    return to + size;
  }
};

}  // namespace tintweave
