#include "app/win32/rich_edit_ctrl.hpp"

#include <richedit.h>

#include <cstddef>

#include "app/win32/wide.hpp"

namespace win {
namespace {

using tintweave::char_format;
using tintweave::char_range;

// The core's records are handed to the control as they are, so they must be
// the platform's records byte for byte. (In C++ the header derives
// CHARFORMAT2W from CHARFORMATW, which makes it non-standard-layout; GCC
// still gives the offsets.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define TINTWEAVE_SAME_FIELD(ours, theirs, field)                                                                 \
  static_assert(offsetof(ours, field) == offsetof(theirs, field) && sizeof(ours::field) == sizeof(theirs::field), \
                "field " #field " differs from " #theirs)
static_assert(sizeof(char_format) == sizeof(CHARFORMAT2W));
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, cbSize);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, dwMask);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, dwEffects);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, yHeight);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, yOffset);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, crTextColor);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, bCharSet);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, bPitchAndFamily);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, szFaceName);
// The header's C++ declaration pads that base to 92 bytes, which moves wWeight
// and sSpacing 2 bytes on from its C declaration (90 and 92), the one the core
// follows and C implementations of the control read. Rendering never puts
// CFM_WEIGHT or CFM_SPACING in the mask, so the control reads neither field.
static_assert(offsetof(CHARFORMAT2W, wWeight) == offsetof(char_format, wWeight) + 2);
static_assert(offsetof(CHARFORMAT2W, sSpacing) == offsetof(char_format, sSpacing) + 2);
static_assert((tintweave::base_char_format().dwMask & (CFM_WEIGHT | CFM_SPACING)) == 0);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, crBackColor);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, lcid);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, dwReserved);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, sStyle);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, wKerning);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, bUnderlineType);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, bAnimation);
TINTWEAVE_SAME_FIELD(char_format, CHARFORMAT2W, bRevAuthor);
// Rich Edit 2.0 leaves the last byte as padding (later headers name it).
static_assert(offsetof(char_format, bReserved1) == offsetof(CHARFORMAT2W, bRevAuthor) + 1);
TINTWEAVE_SAME_FIELD(char_range, CHARRANGE, cpMin);
TINTWEAVE_SAME_FIELD(char_range, CHARRANGE, cpMax);
static_assert(sizeof(char_range) == sizeof(CHARRANGE));
#undef TINTWEAVE_SAME_FIELD
#pragma GCC diagnostic pop

static_assert(tintweave::cfm_bold == CFM_BOLD && tintweave::cfm_italic == CFM_ITALIC &&
              tintweave::cfm_underline == CFM_UNDERLINE && tintweave::cfm_strikeout == CFM_STRIKEOUT &&
              tintweave::cfm_charset == CFM_CHARSET && tintweave::cfm_color == CFM_COLOR &&
              tintweave::cfm_size == CFM_SIZE);
static_assert(tintweave::cfe_bold == CFE_BOLD && tintweave::cfe_italic == CFE_ITALIC &&
              tintweave::cfe_underline == CFE_UNDERLINE && tintweave::cfe_strikeout == CFE_STRIKEOUT &&
              tintweave::cfe_autocolor == CFE_AUTOCOLOR);
static_assert(tintweave::scf_default == SCF_DEFAULT && tintweave::scf_selection == SCF_SELECTION);
static_assert(tintweave::default_charset == DEFAULT_CHARSET);

LPARAM as_lparam(const void* record) { return reinterpret_cast<LPARAM>(record); }

}  // namespace

void CRichEditCtrl::set_default_format(const char_format& format) {
  SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, as_lparam(&format));
}

void CRichEditCtrl::set_text(tintweave::wide_view text) { SetWindowText(to_wstring(text).c_str()); }

void CRichEditCtrl::set_selection(char_range range) { SendMessage(EM_EXSETSEL, 0, as_lparam(&range)); }

void CRichEditCtrl::replace_selection(tintweave::wide_view text) {
  // wParam 0: the insertion cannot be undone.
  SendMessage(EM_REPLACESEL, 0, as_lparam(to_wstring(text).c_str()));
}

void CRichEditCtrl::set_selection_format(const char_format& format) {
  SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, as_lparam(&format));
}

}  // namespace win
