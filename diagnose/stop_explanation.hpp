#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "diagnose/diagnostic.hpp"
#include "diagnose/markup_scan.hpp"

namespace tintweave::diagnose {

// The reason as it reads in a warning, with the names it quotes taken from `markup`.
std::string reason_text(wide_view markup, const scan_fault& fault);

// For a text not matched in full: the warning at `stop` (the parser's stop
// point) with the reason and the number of characters left unmatched, then
// notes that point at the culprit where it stands elsewhere.
std::vector<diagnostic> explain_stop(wide_view markup, std::size_t stop, const scan_result& scan);

}  // namespace tintweave::diagnose
