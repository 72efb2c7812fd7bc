#pragma once

#include "tree/char_format.hpp"
#include "tree/element_kinds.hpp"
#include "tree/node.hpp"

namespace tintweave {

// Adds the effect of element `n` to `format` (dwMask, dwEffects and
// crTextColor only). True for the element kinds 1 to 5, false otherwise.
// Inline: the renderer has just found the element's row, and the compiler
// then finds it once.
inline bool apply_tag_format(const node& n, char_format& format) {
  const element_kind* row = find_element_kind(n.kind);
  if (!row) return false;
  if (const auto color = n.color()) {
    format.dwMask |= cfm_color;
    format.crTextColor = *color;
  }
  format.dwMask |= row->mask;
  format.dwEffects |= row->effect;
  return true;
}

}  // namespace tintweave
