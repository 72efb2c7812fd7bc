#pragma once

// How many terminal cells a character takes: East Asian Wide and Fullwidth
// characters (CJK, kana, Hangul, fullwidth forms, most emoji) take two,
// nonspacing marks and zero-width characters none, the rest one. Callers
// show the characters hidden in messages (text/visible_text.hpp) by their
// code, and a tab as a tab, and ask only for the others.

namespace tintweave::diagnose {

int display_width(char32_t c);

}  // namespace tintweave::diagnose
