#include "diagnose/diagnose_markup.hpp"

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
    if (sources_ && (t.kind == match_kind::bare_element || t.kind == match_kind::content)) {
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
  if (sink.lint()) {
    out.diagnostics = sink.lint()->notes();
    out.lint_notes = out.diagnostics.size();
  }
  if (!info.full) {
    for (auto& d : explain_stop(markup, info.stop, out.scan)) out.diagnostics.push_back(std::move(d));
  }
  return out;
}

}  // namespace tintweave::diagnose
