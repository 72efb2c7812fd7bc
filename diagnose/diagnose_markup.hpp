#pragma once

#include <cstddef>
#include <vector>

#include "diagnose/diagnostic.hpp"
#include "markup/markup_scan.hpp"

namespace tintweave::diagnose {

struct diagnosis_options {
  bool lint = false;          // add the lint notes
  bool text_sources = false;  // keep where each text run stands, for the run table
};

struct diagnosis {
  // In position order: the lint notes and, for a text not matched in full,
  // the warning at the stop point and its notes (the warning's notes that
  // point before it right after it, lint notes at its place before it). A
  // lint note that a note of the warning repeats, the same cause at the same
  // tag, is left out.
  std::vector<diagnostic> diagnostics;
  // For each of `diagnostics`: whether it is the warning or one of its notes
  // (else a lint note), for callers that hang the notes from the warning.
  std::vector<bool> of_warning;
  // The lint notes alone, in position order: what is shown without the warning.
  std::vector<diagnostic> lint_notes;
  // Each text run ("bare-element" and "content" match) in the order the
  // grammar reports them, which is the order rendering inserts them.
  std::vector<span> text_sources;
  scan_result scan;
};

// Reads `markup` once more, beside the parse whose outcome is `info`; the
// parse report and the rendering are not touched.
diagnosis diagnose_markup(wide_view markup, const HHtmlParser::parse_info& info, const diagnosis_options& options);

}  // namespace tintweave::diagnose
