#pragma once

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

}  // namespace tintweave
