#pragma once

#include <vector>

#include "richtext/document.hpp"
#include "text/wide_string.hpp"

namespace tintweave::richtext::detail {

constexpr bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The document's runs as the writers convert them: a surrogate pair whose
// halves carry different formats belongs whole to the run of its high half,
// so converting run by run never cuts a character in two. Runs stay in
// order, non-empty and covering text(); neighbours may now share a format.
std::vector<format_run> character_runs(const document& doc);

// Whether a UTF-16 unit is Japanese script, which the writers set in a
// Japanese font and tag with the Japanese language: kana, CJK ideographs
// (with the high surrogates of planes 2 and 3, which hold the rarer ones),
// CJK symbols and punctuation, and the full-width and half-width forms. A
// low surrogate has no script of its own: it goes with its high half.
constexpr bool is_japanese(char16_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0xD840 && c <= 0xD87F);
}

// Calls on_piece(piece, japanese) for each maximal stretch of `text` that is
// all Japanese or all not, never cutting a surrogate pair.
template <typename OnPiece>
void for_each_script_piece(wide_view text, OnPiece&& on_piece) {
  std::size_t start = 0;
  bool japanese = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_low_surrogate(text[i])) continue;
    const bool here = is_japanese(text[i]);
    if (here != japanese && i > start) {
      on_piece(text.substr(start, i - start), japanese);
      start = i;
    }
    japanese = here;
  }
  if (start < text.size()) on_piece(text.substr(start), japanese);
}

}  // namespace tintweave::richtext::detail
