#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "text/wide_string.hpp"
#include "tree/char_format.hpp"

namespace tintweave {

struct named_color {
  wide_view name;  // a view, so that comparing needs no length first
  colorref color;
};

// HTML 4.01's sixteen keywords, in the order they are tested.
// clang-format off
inline constexpr std::array<named_color, 16> named_colors{{
    {u"black", 0x000000},  {u"gray", 0x808080},    {u"silver", 0xC0C0C0}, {u"white", 0xFFFFFF},
    {u"red", 0x0000FF},    {u"yellow", 0x00FFFF},  {u"lime", 0x00FF00},   {u"aqua", 0xFFFF00},
    {u"blue", 0xFF0000},   {u"fuchsia", 0xFF00FF}, {u"maroon", 0x000080}, {u"olive", 0x008080},
    {u"green", 0x008000},  {u"teal", 0x808000},    {u"navy", 0x800000},   {u"purple", 0x800080},
}};
// clang-format on

// The value of an ASCII hexadecimal digit, or -1.
constexpr int hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads a number as the %x conversion does: white space, a sign, an optional
// 0x prefix, then hexadecimal digits up to the first other character; none
// when no digit comes. A number longer than 32 bits keeps its low 32 bits
// (its last eight digits), so the last six digits always name the colour.
std::optional<std::uint32_t> scan_hex(wide_view s);

// A "color" value as a COLORREF: "#" and a hexadecimal number read as %x
// reads it (RRGGBB in its low 24 bits), or one of the sixteen HTML 4.01
// colour names, case-sensitive. Anything else is black.
colorref parse_color(wide_view value);

}  // namespace tintweave
