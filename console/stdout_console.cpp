#include "console/stdout_console.hpp"

#include "text/utf.hpp"

namespace tintweave::detail {
namespace {
constexpr std::size_t buffer_limit = 1 << 16;
}

void buffered_console::write_narrow(std::string_view text) {
  buffer_.append(text);
  flush_if_full();
}

void buffered_console::write_wide(wide_view text) {
  // In pieces, so a long text never needs a buffer of its own size; a piece
  // never ends between the two halves of a surrogate pair.
  constexpr std::size_t piece = 1 << 14;
  while (text.size() > piece) {
    std::size_t n = piece;
    if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    append_utf8(buffer_, text.substr(0, n));
    flush_if_full();
    text.remove_prefix(n);
  }
  append_utf8(buffer_, text);
  flush_if_full();
}

void buffered_console::flush_if_full() {
  if (buffer_.size() >= buffer_limit) flush();
}

void buffered_console::flush() {
  if (buffer_.empty()) return;
  emit(buffer_);
  buffer_.clear();
}

}  // namespace tintweave::detail
