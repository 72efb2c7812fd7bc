#pragma once

#include <string>

#include "text/wide_string.hpp"

// The core holds UTF-16 as char16_t, Windows as wchar_t; both are 16 bits
// here, so the conversion at the window boundary is a copy of code units.
namespace win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Windows shell needs a 16-bit wchar_t");

inline std::wstring to_wstring(tintweave::wide_view text) { return std::wstring(text.begin(), text.end()); }

inline tintweave::wide_string to_wide_string(std::wstring_view text) {
  return tintweave::wide_string(text.begin(), text.end());
}

}  // namespace win
