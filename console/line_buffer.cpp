#include "console/line_buffer.hpp"

#include <algorithm>

namespace tintweave {

void line_buffer::flush() {
  if (p_ == buffer_.data()) return;
  out_.write_narrow(std::string_view(buffer_.data(), static_cast<std::size_t>(p_ - buffer_.data())));
  p_ = buffer_.data();
  enabled_ = out_.enabled();
}

void line_buffer::make_room(std::size_t n) {
  // The buffer doubles up to a block before anything goes out, so that a
  // short report costs no more than its size; then it goes out whenever it
  // is full. A line longer than a block (a long value quoted whole) gets a
  // buffer its size.
  const auto used = static_cast<std::size_t>(p_ - buffer_.data());
  const std::size_t wanted = used + n;
  if (wanted <= block_size) {
    buffer_.resize(std::max(wanted, std::min(2 * buffer_.size(), block_size)));
    p_ = buffer_.data() + used;
  } else {
    flush();
    if (n > buffer_.size()) buffer_.resize(n);
    p_ = buffer_.data();
  }
  end_ = buffer_.data() + buffer_.size();
}

}  // namespace tintweave
