#pragma once

// The C interface's records in the core's types, so that what a caller's
// callbacks receive compares with what the core sends.

#include "text/wide_string.hpp"
#include "tintweave/tintweave.h"
#include "tree/char_format.hpp"

namespace tintweave::testing {

inline char_format widened(const tw_char_format* f) {
  char_format w{};
  w.cbSize = char_format_size;
  w.dwMask = f->mask;
  w.dwEffects = f->effects;
  w.yHeight = f->height;
  w.crTextColor = f->color;
  w.bCharSet = f->charset;
  return w;
}

inline wide_view text_of(const uint16_t* units, size_t length) {
  return {reinterpret_cast<const char16_t*>(units), length};
}

}  // namespace tintweave::testing
