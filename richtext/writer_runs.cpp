#include "richtext/writer_runs.hpp"

#include "text/utf.hpp"

namespace tintweave::richtext::detail {

std::vector<format_run> character_runs(const document& doc) {
  const std::vector<format_run> runs = doc.runs();
  const wide_view text = doc.text();
  std::vector<format_run> whole;
  whole.reserve(runs.size());
  for (const format_run& r : runs) {
    std::size_t start = r.start;
    std::size_t length = r.length;
    // The previous run took this one's leading low half.
    if (!whole.empty()) {
      const std::size_t taken = whole.back().start + whole.back().length - start;
      start += taken;
      length -= taken;
      if (length == 0) continue;
    }
    const std::size_t end = start + length;
    if (end < text.size() && is_high_surrogate(text[end - 1]) && is_low_surrogate(text[end])) ++length;
    whole.push_back({start, length, r.format});
  }
  return whole;
}

wide_string from_given_utf8(std::string_view utf8) {
  wide_string out;
  while (const auto error = decode_utf8(utf8, out)) {
    out.push_back(u'\uFFFD');
    utf8.remove_prefix(error->byte_offset + 1);
  }
  return out;
}

}  // namespace tintweave::richtext::detail
