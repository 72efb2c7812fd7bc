#include "render/tag_format.hpp"

namespace tintweave {
namespace {

bool add_effect(char_format& format, std::uint32_t mask, std::uint32_t effect) {
  format.dwMask |= mask;
  format.dwEffects |= effect;
  return true;
}

}  // namespace

bool apply_tag_format(const node& n, char_format& format) {
  switch (n.kind) {
    case node_kind::font: {
      const auto& color = static_cast<const font_node&>(n).color;
      if (color) {
        format.dwMask |= cfm_color;
        format.crTextColor = *color;
      }
      return true;
    }
    case node_kind::s:
      return add_effect(format, cfm_strikeout, cfe_strikeout);
    case node_kind::b:
      return add_effect(format, cfm_bold, cfe_bold);
    case node_kind::i:
      return add_effect(format, cfm_italic, cfe_italic);
    case node_kind::u:
      return add_effect(format, cfm_underline, cfe_underline);
    default:
      return false;
  }
}

}  // namespace tintweave
