#pragma once

// What the writers know of characters: surrogate halves, the Japanese
// script, what stands in for characters that are no text, and the RTF
// fallback bytes, header-only so that a converter outside the library can share it.

#include <algorithm>
#include <iterator>

#include "text/surrogates.hpp"
#include "text/wide_string.hpp"

namespace tintweave::richtext::detail {

// Also reachable as detail:: names, as the writers and the yardstick spell them.
using tintweave::is_high_surrogate;
using tintweave::is_low_surrogate;

// Whether a UTF-16 unit is Japanese script, which the writers set in a
// Japanese font and tag with the Japanese language: kana, CJK ideographs
// (with the high surrogates of planes 2 and 3, which hold the rarer ones),
// CJK symbols and punctuation, and the full-width and half-width forms. A
// low surrogate has no script of its own: it goes with its high half.
constexpr bool is_japanese(char16_t c) {
  if (c < 0x3000) return false;  // most text, ASCII above all: one test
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

// What every writer puts for a character that is no text to hand on: a C0
// control other than TAB and the line and page breaks, and DEL, as its
// control picture (U+2400 + c, U+2421), so that it shows and no reader
// stops at a NUL; a C1 control (U+0085 too: the control breaks no line at
// it), a noncharacter (U+FDD0..U+FDEF, U+xxFFFE, U+xxFFFF) or a lone
// surrogate as U+FFFD. `units` is how many units of the text it takes (2 for
// a surrogate pair), `stand_in` 0 where they are written as they are.
// Writers hand it one run's text: a high half that ends a run, or a low one
// that starts it, is lone, though the neighbouring run would complete the
// pair, so that no character joins two formats and every writer agrees.
struct written_character {
  std::size_t units;
  char16_t stand_in;
};

// A noncharacter of the Basic Multilingual Plane.
constexpr bool is_bmp_noncharacter(char16_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE; }

// Whether a unit is written as it is whatever surrounds it: the quick test
// for plain stretches, with written_at deciding every other unit.
constexpr bool written_as_is(char16_t c) {
  return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && !is_surrogate(c) && !is_bmp_noncharacter(c));
}

constexpr written_character written_at(wide_view text, std::size_t i) {
  const char16_t c = text[i];
  if (c < 0x20) {
    const bool kept = c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    return {1, kept ? char16_t{0} : static_cast<char16_t>(0x2400 + c)};
  }
  if (c < 0x7F) return {1, 0};
  if (c == 0x7F) return {1, u'\u2421'};
  if (c < 0xA0) return {1, u'\uFFFD'};
  if (is_high_surrogate(c)) {
    if (i + 1 == text.size() || !is_low_surrogate(text[i + 1])) return {1, u'\uFFFD'};
    // The last two of each plane, U+1FFFE and on, are noncharacters too.
    const bool noncharacter = (c & 0x3F) == 0x3F && (text[i + 1] & 0x3FE) == 0x3FE;
    return {2, noncharacter ? u'\uFFFD' : char16_t{0}};
  }
  const bool lone_low = is_low_surrogate(c) && (i == 0 || !is_high_surrogate(text[i - 1]));
  return {1, lone_low || is_bmp_noncharacter(c) ? u'\uFFFD' : char16_t{0}};
}

// Windows-1252's characters at 0x80..0x9F; 0 where it has none.
constexpr char16_t windows_1252_high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
static_assert(*std::max_element(std::begin(windows_1252_high), std::end(windows_1252_high)) == 0x2122,
              "rtf_fallback_byte stops searching above U+2122");

// The byte an RTF reader without Unicode shows instead of \uN: the ASCII character of
// a full-width form or of the ideographic space, and in a font of the
// document's Windows-1252 code page that code page's byte; '?' otherwise.
constexpr unsigned char rtf_fallback_byte(char16_t c, bool windows_1252) {
  if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<unsigned char>(c - 0xFEE0);
  if (c == 0x3000) return ' ';
  if (windows_1252) {
    if (c >= 0xA0 && c <= 0xFF) return static_cast<unsigned char>(c);
    // Above the table's largest entry (U+2122) lie most such characters,
    // the halves of surrogate pairs among them: no search.
    if (c > 0x2122) return '?';
    for (unsigned char i = 0; i < 32; ++i) {
      if (c != 0 && windows_1252_high[i] == c) return static_cast<unsigned char>(0x80 + i);
    }
  }
  return '?';
}

}  // namespace tintweave::richtext::detail
