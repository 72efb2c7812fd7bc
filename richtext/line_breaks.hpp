#pragma once

#include "text/wide_string.hpp"

namespace tintweave::richtext::detail {

// Walks `text` (stored form: every line break is u'\r'), handing each piece
// between breaks to `on_text` and each break to `on_break`, in order. Pieces
// may be empty.
template <typename OnText, typename OnBreak>
void for_each_line(wide_view text, OnText&& on_text, OnBreak&& on_break) {
  for (;;) {
    const std::size_t at = text.find(u'\r');
    on_text(text.substr(0, at));
    if (at == wide_view::npos) return;
    on_break();
    text.remove_prefix(at + 1);
  }
}

}  // namespace tintweave::richtext::detail
