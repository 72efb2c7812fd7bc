#pragma once

// The halves of a UTF-16 surrogate pair and how they join, for every layer;
// header-only, so that header-only code can use it too.

#include <cstddef>
#include <string_view>

namespace tintweave {

constexpr bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool is_surrogate(char32_t c) { return is_high_surrogate(c) || is_low_surrogate(c); }

// The code point of the pair `high`, `low`.
constexpr char32_t from_surrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The halves of `c`, a code point beyond U+FFFF.
constexpr char16_t high_surrogate_of(char32_t c) { return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)); }
constexpr char16_t low_surrogate_of(char32_t c) { return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)); }

// How many of the first `units` units of `text` a head of it keeps: one
// fewer where the cut would part a surrogate pair. A writer that goes by
// pieces of it asks for at least 2, so that each piece takes some.
constexpr std::size_t head_length(std::u16string_view text, std::size_t units) {
  if (units >= text.size()) return text.size();
  return units > 0 && is_high_surrogate(text[units - 1]) && is_low_surrogate(text[units]) ? units - 1 : units;
}

}  // namespace tintweave
