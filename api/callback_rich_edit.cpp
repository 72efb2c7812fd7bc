#include "api/callback_rich_edit.hpp"

namespace tintweave::api {
namespace {

// The published bits are the control's own, so masks pass unchanged.
static_assert(TW_BOLD == cfm_bold && TW_ITALIC == cfm_italic && TW_UNDERLINE == cfm_underline &&
              TW_STRIKEOUT == cfm_strikeout && TW_MASK_CHARSET == cfm_charset && TW_MASK_COLOR == cfm_color &&
              TW_MASK_SIZE == cfm_size && TW_EFFECT_AUTOCOLOR == cfe_autocolor);

constexpr std::uint32_t published_mask =
    TW_BOLD | TW_ITALIC | TW_UNDERLINE | TW_STRIKEOUT | TW_MASK_CHARSET | TW_MASK_COLOR | TW_MASK_SIZE;

tw_char_format published(const char_format& format) {
  tw_char_format out{};
  out.mask = format.dwMask & published_mask;
  out.effects = format.dwEffects & (TW_BOLD | TW_ITALIC | TW_UNDERLINE | TW_STRIKEOUT | TW_EFFECT_AUTOCOLOR);
  out.height = format.yHeight;
  out.color = format.crTextColor;
  out.charset = format.bCharSet;
  return out;
}

// The core's units are char16_t, the C interface's uint16_t: same size and
// representation.
const std::uint16_t* units(wide_view text) {
  static_assert(sizeof(char16_t) == sizeof(std::uint16_t));
  return reinterpret_cast<const std::uint16_t*>(text.data());
}

}  // namespace

void callback_rich_edit::set_default_format(const char_format& format) {
  const tw_char_format f = published(format);
  target_.set_default_format(target_.context, &f);
}

void callback_rich_edit::set_text(wide_view text) { target_.set_text(target_.context, units(text), text.size()); }

void callback_rich_edit::set_selection(char_range range) {
  target_.set_selection(target_.context, range.cpMin, range.cpMax);
}

void callback_rich_edit::replace_selection(wide_view text) {
  target_.replace_selection(target_.context, units(text), text.size());
}

void callback_rich_edit::set_selection_format(const char_format& format) {
  const tw_char_format f = published(format);
  target_.set_selection_format(target_.context, &f);
}

bool is_complete(const tw_rich_edit& target) {
  return target.set_default_format && target.set_text && target.set_selection && target.replace_selection &&
         target.set_selection_format;
}

}  // namespace tintweave::api
