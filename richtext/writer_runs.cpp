/*
 * Walks the runs in order: one that ends in a high half takes the low half that opens the next,
 * which then starts one unit later.
 */
#include "richtext/writer_runs.hpp"

namespace tintweave::richtext::detail {

std::vector<format_run> character_runs(const document& doc) {
  const wide_view text = doc.text();
  std::vector<format_run> whole;
  whole.reserve(doc.run_count());
  doc.for_each_run([&](const format_run& r) {
    std::size_t start = r.start;
    std::size_t length = r.length;
    // The previous run took this one's leading low half.
    if (!whole.empty()) {
      const std::size_t taken = whole.back().start + whole.back().length - start;
      start += taken;
      length -= taken;
      // A run of only that low half vanishes: {0,1} and {1,1} become {0,2}, so taken is 1 and no
      // length remains.
      if (length == 0) return;
    }
    const std::size_t end = start + length;
    if (end < text.size() && is_high_surrogate(text[end - 1]) && is_low_surrogate(text[end])) ++length;
    whole.push_back({start, length, r.format, r.format_index});
  });
  return whole;
}

}  // namespace tintweave::richtext::detail
