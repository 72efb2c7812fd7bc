#pragma once

// The run table: the rendered text as JSON, one entry per run that rendering
// inserted, with its formatting and its place in the markup, beside the parse
// outcome and the diagnostics. For programs that would otherwise read RTF.

#include <cstddef>
#include <string>
#include <vector>

#include "diagnose/diagnostic.hpp"
#include "markup/markup_scan.hpp"
#include "render/rich_edit.hpp"
#include "richtext/document.hpp"

namespace tintweave::diagnose {

// A document range that one insertion filled, in the document's positions.
struct inserted_run {
  std::size_t start;
  std::size_t length;
};

// Passes every call on to `doc` and notes where each inserted text landed.
class run_recorder final : public rich_edit {
 public:
  explicit run_recorder(richtext::document& doc) : doc_(doc) {}
  void set_default_format(const char_format& format) override { doc_.set_default_format(format); }
  void set_text(wide_view text) override;
  void set_selection(char_range range) override { doc_.set_selection(range); }
  void replace_selection(wide_view text) override;
  void set_selection_format(const char_format& format) override { doc_.set_selection_format(format); }

  const std::vector<inserted_run>& runs() const { return runs_; }

 private:
  richtext::document& doc_;
  std::vector<inserted_run> runs_;
};

struct run_table {
  std::string input_name;  // as the user named the input: a path, <stdin> or <sample>
  wide_view markup;
  HHtmlParser::parse_info info;
  const richtext::document* doc;
  const std::vector<inserted_run>* runs;
  // Where each run's text stands in the markup, one per run; without it
  // (or with a count that differs) the runs have no "source".
  const std::vector<span>* sources = nullptr;
  const std::vector<diagnostic>* diagnostics = nullptr;
};

// One JSON object, UTF-8, ending in a line feed. Run texts hold each line break as "\n".
std::string write_run_table(const run_table& table);

// The run table's "diagnostics": a JSON array, UTF-8, with each entry's
// severity, offset, line, column and message.
std::string write_diagnostics(wide_view markup, const std::vector<diagnostic>& list);

}  // namespace tintweave::diagnose
