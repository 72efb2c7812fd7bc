#include "markup/parse_color.hpp"

#include "markup/char_classes.hpp"

namespace tintweave {

std::optional<std::uint32_t> scan_hex(wide_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_markup_space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  // "0x" is a prefix only when a digit follows; otherwise the "0" is the number.
  if (i + 2 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X') && hex_digit(s[i + 2]) >= 0) {
    i += 2;
  }
  std::uint32_t n = 0;
  std::size_t digits = 0;
  for (; i < s.size(); ++i, ++digits) {
    const int d = hex_digit(s[i]);
    if (d < 0) break;
    n = (n << 4) | static_cast<std::uint32_t>(d);
  }
  if (digits == 0) return std::nullopt;
  return negative ? 0u - n : n;
}

colorref parse_color(wide_view value) {
  if (value.empty()) return 0;
  if (value.front() == u'#') {
    const auto n = scan_hex(value.substr(1));
    if (!n) return 0;
    // N holds 0xRRGGBB; a COLORREF is 0x00BBGGRR.
    return make_colorref(static_cast<std::uint8_t>(*n >> 16), static_cast<std::uint8_t>(*n >> 8),
                         static_cast<std::uint8_t>(*n));
  }
  for (const auto& entry : named_colors) {
    if (same_units(value, entry.name)) return entry.color;
  }
  return 0;
}

}  // namespace tintweave
