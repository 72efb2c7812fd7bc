#pragma once

// The one table of element kinds: what opens each, how it prints and what it
// does to the character format. Adding an element means a kind code in
// tree/node.hpp, a row here, and what docs/ARCHITECTURE.md lists beside.

#include <array>
#include <cstdint>
#include <string_view>

#include "text/wide_string.hpp"
#include "tree/char_format.hpp"
#include "tree/node.hpp"

namespace tintweave {

struct element_kind {
  std::int32_t kind;       // node_kind code, 1 to 5
  wide_view tag;           // the start tag's name that opens it (exact, case-sensitive)
  std::string_view dump;   // its line in a tree dump (a font with a colour prints its own)
  std::string_view enter;  // its line in the rendering trace when the walk enters it
  std::uint32_t mask;      // CFM_* bit it adds to the format; font: colour, only when it has one
  std::uint32_t effect;    // CFE_* bit it adds
};

inline constexpr std::array<element_kind, 5> element_kinds{{
    {node_kind::font, u"font", "<font>\n", "font tag, enter ...\n", 0, 0},
    {node_kind::s, u"s", "<s>\n", "s tag, enter ...\n", cfm_strikeout, cfe_strikeout},
    {node_kind::b, u"b", "<b>\n", "b tag, enter ...\n", cfm_bold, cfe_bold},
    {node_kind::i, u"i", "<i>\n", "i tag, enter ...\n", cfm_italic, cfe_italic},
    {node_kind::u, u"u", "<u>\n", "u tag, enter ...\n", cfm_underline, cfe_underline},
}};

// The codes are 1 to the table's size, in its order: whether a code is an
// element kind's is then one comparison.
static_assert([] {
  for (std::size_t i = 0; i < element_kinds.size(); ++i) {
    if (element_kinds[i].kind != static_cast<std::int32_t>(i) + 1) return false;
  }
  return true;
}());
constexpr bool is_element_kind(std::int32_t kind) {
  return static_cast<std::uint32_t>(kind) - 1u < element_kinds.size();
}

// The row of element kind `kind`, or null for text, an end and unknown codes.
constexpr const element_kind* find_element_kind(std::int32_t kind) {
  for (const element_kind& row : element_kinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

// For each ASCII unit, the place of the row whose tag is that one unit, or
// -1: most tags are a letter, and every start tag is looked up.
inline constexpr std::array<signed char, 0x80> one_unit_tags = [] {
  std::array<signed char, 0x80> places{};
  places.fill(-1);
  for (std::size_t i = 0; i < element_kinds.size(); ++i) {
    const wide_view tag = element_kinds[i].tag;
    if (tag.size() == 1 && tag[0] < 0x80) places[tag[0]] = static_cast<signed char>(i);
  }
  return places;
}();

// The row whose tag is `name`, or null: a name outside the table opens nothing.
constexpr const element_kind* find_element_tag(wide_view name) {
  if (name.size() == 1) {
    const int place = name[0] < 0x80 ? one_unit_tags[name[0]] : -1;
    return place >= 0 ? &element_kinds[static_cast<std::size_t>(place)] : nullptr;
  }
  for (const element_kind& row : element_kinds) {
    if (same_units(row.tag, name)) return &row;
  }
  return nullptr;
}

}  // namespace tintweave
