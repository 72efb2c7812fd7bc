#include "console/buffered_console.hpp"

#include "text/utf.hpp"
#include "text/visible_text.hpp"

namespace tintweave::detail {
namespace {
constexpr std::size_t buffer_limit = 1 << 16;
}

void buffered_console::write_narrow(std::string_view text) {
  if (error_) return;
  buffer_.append(text);
  flush_if_full();
}

void buffered_console::write_wide(wide_view text) {
  // In pieces, so a long text never needs a buffer of its own size; a piece
  // never ends between the two halves of a surrogate pair.
  constexpr std::size_t piece = 1 << 14;
  while (!text.empty() && !error_) {
    const std::size_t n = whole_characters(text, piece);
    if (show_controls_) {
      append_visible_utf8(buffer_, text.substr(0, n));
    } else {
      append_utf8(buffer_, text.substr(0, n));
    }
    flush_if_full();
    text.remove_prefix(n);
  }
}

void buffered_console::flush_if_full() {
  if (buffer_.size() >= buffer_limit) flush();
}

void buffered_console::flush() {
  if (buffer_.empty()) return;
  if (!error_) error_ = emit(buffer_);
  buffer_.clear();
}

}  // namespace tintweave::detail
