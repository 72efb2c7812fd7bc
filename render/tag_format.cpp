/*
 * Merges an element's colour and its kind's table row into a caller's format, which stays
 * untouched for unknown kinds.
 */
#include "render/tag_format.hpp"

#include "tree/element_kinds.hpp"

namespace tintweave {

bool apply_tag_format(const node& n, char_format& format) {
  const element_kind* row = find_element_kind(n.kind);
  if (!row) return false;
  if (const auto color = n.color()) {
    format.dwMask |= cfm_color;
    format.crTextColor = *color;
  }
  // Or-ed in, so mask and effect bits already set in `format` survive.
  format.dwMask |= row->mask;
  format.dwEffects |= row->effect;
  return true;
}

}  // namespace tintweave
