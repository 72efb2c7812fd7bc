/*
 * Turns UTF-16 offsets into lines and columns, counts characters and finds the bounds of a line.
 * The cursor keeps its place between calls; the free locate starts from the beginning each time.
 */
#include "diagnose/source_location.hpp"

namespace tintweave::diagnose {

source_location location_cursor::locate(std::size_t offset) {
  for (; offset_ < offset && offset_ < text_.size(); ++offset_) {
    const char16_t c = text_[offset_];
    const bool breaks = c == u'\n' || (c == u'\r' && (offset_ + 1 == text_.size() || text_[offset_ + 1] != u'\n'));
    if (breaks) {
      ++at_.line;
      at_.column = 1;
    } else if (!(is_low_surrogate(c) && offset_ > 0 && is_high_surrogate(text_[offset_ - 1]))) {
      ++at_.column;
    }
  }
  return at_;
}

source_location locate(wide_view text, std::size_t offset) { return location_cursor(text).locate(offset); }

std::size_t count_characters(wide_view text) {
  std::size_t count = text.size();
  for (std::size_t i = 1; i < text.size(); ++i) {
    // The second half of a pair is not a character of its own.
    if (is_low_surrogate(text[i]) && is_high_surrogate(text[i - 1])) --count;
  }
  return count;
}

line_extent line_around(wide_view text, std::size_t offset) {
  // An offset past the end means the last line.
  std::size_t begin = offset < text.size() ? offset : text.size();
  // The LF of a CR LF pair belongs to the line the CR ends.
  if (begin < text.size() && text[begin] == u'\n' && begin > 0 && text[begin - 1] == u'\r') --begin;
  while (begin > 0 && text[begin - 1] != u'\n' && text[begin - 1] != u'\r') --begin;
  std::size_t end = begin;
  while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
  return {begin, end};
}

}  // namespace tintweave::diagnose
