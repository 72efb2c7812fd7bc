/*
 * Narrows the core's character format to the record C callbacks receive, copying the plain values
 * and filtering the bit fields.
 */
#include "api/callback_rich_edit.hpp"

namespace tintweave::api {
namespace {

// The published bits are the control's own, so masks pass unchanged.
static_assert(TW_BOLD == cfm_bold && TW_ITALIC == cfm_italic && TW_UNDERLINE == cfm_underline &&
              TW_STRIKEOUT == cfm_strikeout && TW_MASK_CHARSET == cfm_charset && TW_MASK_COLOR == cfm_color &&
              TW_MASK_SIZE == cfm_size && TW_EFFECT_AUTOCOLOR == cfe_autocolor);

constexpr std::uint32_t published_mask =
    TW_BOLD | TW_ITALIC | TW_UNDERLINE | TW_STRIKEOUT | TW_MASK_CHARSET | TW_MASK_COLOR | TW_MASK_SIZE;

}  // namespace

tw_char_format published(const char_format& format) {
  tw_char_format out{};
  out.mask = format.dwMask & published_mask;
  // Autocolor is an effect without a mask bit of its own, so it is kept here but is absent from
  // published_mask.
  out.effects = format.dwEffects & (TW_BOLD | TW_ITALIC | TW_UNDERLINE | TW_STRIKEOUT | TW_EFFECT_AUTOCOLOR);
  out.height = format.yHeight;
  out.color = format.crTextColor;
  out.charset = format.bCharSet;
  return out;
}

}  // namespace tintweave::api
