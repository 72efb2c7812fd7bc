#pragma once

// How many terminal cells a character takes: East Asian Wide and Fullwidth
// characters (CJK, kana, Hangul, fullwidth forms, most emoji) take two,
// combining marks and zero-width characters none, the rest one.

namespace tintweave::diagnose {

int display_width(char32_t c);

// Characters a terminal would not show as themselves: C0 and C1 controls
// (tab and the line breaks aside, which callers handle), DEL, the
// bidirectional controls and invisible format characters (the byte order
// mark among them), the line and paragraph separators and lone surrogates.
bool shown_as_code(char32_t c);

}  // namespace tintweave::diagnose
