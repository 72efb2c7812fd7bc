#include "markup/parse_color.hpp"

#include <bit>

#include "markup/char_classes.hpp"

namespace tintweave {

std::optional<std::uint32_t> scan_hex(wide_view s) {
  const char16_t* p = s.data();
  const char16_t* const end = p + s.size();
  while (p != end && is_markup_space(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == u'+' || *p == u'-')) negative = *p++ == u'-';
  // "0x" is a prefix only when a digit follows; otherwise the "0" is the number.
  if (end - p > 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && hex_digit(p[2]) >= 0) p += 2;
  const char16_t* const digits = p;
  std::uint32_t n = 0;
  for (int d = 0; p != end && (d = hex_digit(*p)) >= 0; ++p) n = (n << 4) | static_cast<std::uint32_t>(d);
  if (p == digits) return std::nullopt;
  return negative ? 0u - n : n;
}

namespace {

// For each lowercase letter, the names that begin with it, as bits of
// their places in named_colors: a value is compared with those alone.
constexpr std::array<std::uint16_t, 26> names_by_letter = [] {
  std::array<std::uint16_t, 26> bits{};
  for (std::size_t i = 0; i < named_colors.size(); ++i) {
    bits[static_cast<std::size_t>(named_colors[i].name[0] - u'a')] |= static_cast<std::uint16_t>(1u << i);
  }
  return bits;
}();
static_assert(named_colors.size() <= 16);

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
  const char16_t first = value.front();
  if (first < u'a' || first > u'z') return 0;
  for (unsigned bits = names_by_letter[first - u'a']; bits != 0; bits &= bits - 1) {
    const named_color& entry = named_colors[static_cast<std::size_t>(std::countr_zero(bits))];
    if (same_units(value, entry.name)) return entry.color;
  }
  return 0;
}

}  // namespace tintweave
