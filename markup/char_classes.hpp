#pragma once

// The character classes of the markup grammar, read by the parser
// (markup_scan.hpp) and by the grammar's Spirit form the tests hold it to
// (tests/grammar/html_grammar.hpp), which must agree on every character.

namespace tintweave {

// White space for the grammar: U+0009..U+000D, U+0020, U+00A0 and Unicode's
// space separators and line/paragraph separators. Fixed, so it does not
// depend on the C library's locale (glibc's iswspace rejects U+00A0).
constexpr bool is_markup_space(char16_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0xA0) return false;
  return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F ||
         c == 0x3000;
}

// Top-level text: anything but what opens a tag or an end tag.
constexpr bool is_text_char(char16_t c) { return c != u'<' && c != u'/'; }
// An element's text, an end tag's name and a quoted value's outer class.
constexpr bool is_tag_char(char16_t c) { return is_text_char(c) && c != u'>'; }
// A start tag's name and an unquoted value.
constexpr bool is_name_char(char16_t c) { return is_tag_char(c) && !is_markup_space(c); }
// An attribute's key: anything up to its '=' that does not end the tag.
constexpr bool is_key_char(char16_t c) { return c != u'=' && c != u'>'; }
// A quoted value.
constexpr bool is_quoted_char(char16_t c) { return is_tag_char(c) && c != u'"'; }

}  // namespace tintweave
