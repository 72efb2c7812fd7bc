#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "diagnose/diagnostic.hpp"
#include "markup/markup_scan.hpp"

namespace tintweave::diagnose {

// The reason as it reads in a warning, with the names it quotes taken from `markup`.
std::string reason_text(wide_view markup, const scan_fault& fault);

// For a text not matched in full: the warning at `stop` (the parser's stop
// point) with the reason and the number of characters left unmatched, and
// notes that point at the culprit where it stands elsewhere; in position
// order, except that a note placed before the warning directly follows it.
std::vector<diagnostic> explain_stop(wide_view markup, std::size_t stop, const scan_result& scan);

// The end tag that closed an element of another name, when explain_stop's
// notes name it as what led to the stop.
std::optional<mismatched_end> explained_mismatch(std::size_t stop, const scan_result& scan);

}  // namespace tintweave::diagnose
