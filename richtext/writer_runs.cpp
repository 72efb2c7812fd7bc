#include "richtext/writer_runs.hpp"

namespace tintweave::richtext::detail {

std::vector<format_run> character_runs(const document& doc) {
  std::vector<format_run> runs = doc.runs();
  const wide_view text = doc.text();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    format_run r = runs[i];
    // The previous run took this one's leading low half.
    if (kept > 0) {
      const format_run& before = runs[kept - 1];
      const std::size_t taken = before.start + before.length - r.start;
      r.start += taken;
      r.length -= taken;
      if (r.length == 0) continue;
    }
    const std::size_t end = r.start + r.length;
    if (end < text.size() && is_high_surrogate(text[end - 1]) && is_low_surrogate(text[end])) ++r.length;
    runs[kept++] = r;
  }
  runs.resize(kept);
  return runs;
}

}  // namespace tintweave::richtext::detail
