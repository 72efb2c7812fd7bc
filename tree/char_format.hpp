#pragma once

#include <cstddef>
#include <cstdint>

namespace tintweave {

// A Windows COLORREF: 0x00BBGGRR, red in bits 0-7, green 8-15, blue 16-23.
using colorref = std::uint32_t;

constexpr std::uint8_t red_of(colorref c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t green_of(colorref c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t blue_of(colorref c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }
constexpr colorref make_colorref(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<colorref>(r) | (static_cast<colorref>(g) << 8) | (static_cast<colorref>(b) << 16);
}

// The Rich Edit control's CHARFORMAT2W, field for field and byte for byte, so
// the Windows shell hands it to the control unchanged (it checks the offsets
// against <richedit.h>).
struct char_format {
  std::uint32_t cbSize;
  std::uint32_t dwMask;
  std::uint32_t dwEffects;
  std::int32_t yHeight;  // twips
  std::int32_t yOffset;
  colorref crTextColor;
  std::uint8_t bCharSet;
  std::uint8_t bPitchAndFamily;
  char16_t szFaceName[32];
  std::uint16_t wWeight;
  std::int16_t sSpacing;
  colorref crBackColor;
  std::uint32_t lcid;
  std::uint32_t dwReserved;
  std::int16_t sStyle;
  std::uint16_t wKerning;
  std::uint8_t bUnderlineType;
  std::uint8_t bAnimation;
  std::uint8_t bRevAuthor;
  std::uint8_t bReserved1;

  // Member by member: the two bytes of padding before crBackColor take no part.
  friend bool operator==(const char_format&, const char_format&) = default;
};
static_assert(sizeof(char_format) == 116, "CHARFORMAT2W is 116 bytes");
static_assert(offsetof(char_format, szFaceName) == 26);
static_assert(offsetof(char_format, crBackColor) == 96);

// dwMask bits (CFM_*) and dwEffects bits (CFE_*), the platform's values.
constexpr std::uint32_t cfm_bold = 0x00000001;
constexpr std::uint32_t cfm_italic = 0x00000002;
constexpr std::uint32_t cfm_underline = 0x00000004;
constexpr std::uint32_t cfm_strikeout = 0x00000008;
constexpr std::uint32_t cfm_charset = 0x08000000;
constexpr std::uint32_t cfm_color = 0x40000000;
constexpr std::uint32_t cfm_size = 0x80000000;
constexpr std::uint32_t cfe_bold = 0x00000001;
constexpr std::uint32_t cfe_italic = 0x00000002;
constexpr std::uint32_t cfe_underline = 0x00000004;
constexpr std::uint32_t cfe_strikeout = 0x00000008;
constexpr std::uint32_t cfe_autocolor = 0x40000000;

// EM_SETCHARFORMAT's wParam (SCF_*).
constexpr std::uint32_t scf_default = 0;
constexpr std::uint32_t scf_selection = 1;

constexpr std::uint32_t char_format_size = sizeof(char_format);
constexpr std::int32_t default_height_twips = 280;  // 14 points
constexpr std::uint8_t default_charset = 1;         // DEFAULT_CHARSET

// The record every rendering starts from: bold, italic, underline and
// strikeout off, black, 14 points, DEFAULT_CHARSET, all seven in the mask.
constexpr char_format base_char_format() {
  char_format f{};
  f.cbSize = char_format_size;
  f.dwMask = cfm_bold | cfm_italic | cfm_underline | cfm_strikeout | cfm_charset | cfm_color | cfm_size;
  f.yHeight = default_height_twips;
  f.bCharSet = default_charset;
  return f;
}

// A selection in the control's character positions; cpMax -1 means the end.
struct char_range {
  std::int32_t cpMin;
  std::int32_t cpMax;
};

}  // namespace tintweave
