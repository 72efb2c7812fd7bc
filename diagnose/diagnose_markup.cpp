#include "diagnose/diagnose_markup.hpp"

#include <algorithm>
#include <optional>

#include "diagnose/lint.hpp"
#include "diagnose/stop_explanation.hpp"

namespace tintweave::diagnose {
namespace {

// Hands each named match to the linter and keeps the text runs' places.
class collector final : public token_sink {
 public:
  collector(wide_view markup, const diagnosis_options& options, std::vector<span>& sources)
      : sources_(options.text_sources ? &sources : nullptr) {
    if (options.lint) lint_.emplace(markup);
  }
  void on_token(const token& t) override {
    if (lint_) lint_->on_token(t);
    if (sources_ && (t.kind == match_name::bare_element || t.kind == match_name::content)) {
      sources_->push_back({t.offset, t.length});
    }
  }
  const std::optional<linter>& lint() const { return lint_; }

 private:
  std::optional<linter> lint_;
  std::vector<span>* sources_;
};

}  // namespace

diagnosis diagnose_markup(wide_view markup, const HHtmlParser::parse_info& info, const diagnosis_options& options) {
  diagnosis out;
  collector sink(markup, options, out.text_sources);
  out.scan = scan_markup(markup, &sink);
  if (sink.lint()) out.lint_notes = sink.lint()->notes();
  if (info.full) {
    out.diagnostics = out.lint_notes;
    out.of_warning.assign(out.diagnostics.size(), false);
    return out;
  }
  std::vector<diagnostic> lint = out.lint_notes;
  if (const auto mismatch = explained_mismatch(info.stop, out.scan)) {
    // The only lint note at an end tag's name is the one on its mismatch.
    std::erase_if(lint, [&](const diagnostic& d) { return d.offset == mismatch->end_name.offset; });
  }
  const std::vector<diagnostic> stop = explain_stop(markup, info.stop, out.scan);
  out.diagnostics.reserve(stop.size() + lint.size());
  out.of_warning.reserve(stop.size() + lint.size());
  // The warning's notes follow it even where they point before it, as
  // explain_stop orders them; a lint note at the warning's place comes first,
  // so that nothing comes between the warning and its notes there.
  for (std::size_t s = 0, l = 0; s < stop.size() || l < lint.size();) {
    const bool warning_first =
        l == lint.size() || (s < stop.size() && std::max(stop[s].offset, info.stop) < lint[l].offset);
    out.of_warning.push_back(warning_first);
    out.diagnostics.push_back(warning_first ? stop[s++] : lint[l++]);
  }
  return out;
}

}  // namespace tintweave::diagnose
