#include "markup/parse_color.hpp"

#include <array>
#include <optional>

#include "markup/white_space.hpp"

namespace tintweave {
namespace {

struct named_color {
  wide_view name;  // a view, so that comparing needs no length first
  colorref color;
};

// HTML 4.01's sixteen keywords, in the order they are tested.
// clang-format off
constexpr std::array<named_color, 16> named_colors{{
    {u"black", 0x000000},  {u"gray", 0x808080},    {u"silver", 0xC0C0C0}, {u"white", 0xFFFFFF},
    {u"red", 0x0000FF},    {u"yellow", 0x00FFFF},  {u"lime", 0x00FF00},   {u"aqua", 0xFFFF00},
    {u"blue", 0xFF0000},   {u"fuchsia", 0xFF00FF}, {u"maroon", 0x000080}, {u"olive", 0x008080},
    {u"green", 0x008000},  {u"teal", 0x808000},    {u"navy", 0x800000},   {u"purple", 0x800080},
}};
// clang-format on

int hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads a number as the %x conversion does: white space, a sign, an optional
// 0x prefix, then hexadecimal digits up to the first other character. A
// number longer than 32 bits keeps its low 32 bits (its last eight digits),
// so the last six digits always name the colour.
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

}  // namespace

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
    if (value == entry.name) return entry.color;
  }
  return 0;
}

}  // namespace tintweave
