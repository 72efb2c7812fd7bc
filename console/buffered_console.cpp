#include "console/buffered_console.hpp"

#include <algorithm>

#include "text/surrogates.hpp"
#include "text/utf.hpp"
#include "text/visible_text.hpp"

namespace tintweave::detail {
namespace {
constexpr std::size_t buffer_size = 1 << 16;
// Wide text is encoded straight into the buffer, most_utf8_per_unit a unit,
// in pieces that fit; below this much room the buffer is emptied first.
constexpr std::size_t least_wide_room = 1 << 12;
}  // namespace

buffered_console::buffered_console() : buffer_(new char[buffer_size]) {}

std::size_t buffered_console::room() const { return buffer_size - used_; }

void buffered_console::write_narrow(std::string_view text) {
  if (error_) return;
  // A text of half the buffer or more (a block of gathered lines) goes
  // straight to the device after what is buffered, rather than be copied.
  if (text.size() >= buffer_size / 2) {
    flush();
    if (!error_) error_ = emit(text);
    return;
  }
  if (text.size() > room()) flush();
  std::copy(text.begin(), text.end(), buffer_.get() + used_);
  used_ += text.size();
}

void buffered_console::write_wide(wide_view text) {
  // In pieces, so a long text never needs a buffer of its own size; a piece
  // never ends between the two halves of a surrogate pair.
  while (!text.empty() && !error_) {
    if (room() < least_wide_room) flush();
    if (show_controls_) {
      const std::size_t n = head_length(text, least_wide_room);
      visible_.clear();
      append_visible_utf8(visible_, text.substr(0, n));
      write_narrow(visible_);
      text.remove_prefix(n);
    } else {
      const std::size_t n = head_length(text, room() / most_utf8_per_unit);
      used_ = static_cast<std::size_t>(encode_utf8(text.substr(0, n), buffer_.get() + used_) - buffer_.get());
      text.remove_prefix(n);
    }
  }
}

void buffered_console::flush() {
  if (used_ == 0) return;
  if (!error_) error_ = emit(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

}  // namespace tintweave::detail
