#pragma once

// The yardstick: a minimal one-pass converter that the benchmarks hold
// tintweave against. It tokenises the markup once with a stack of formats
// and writes the same RTF as richtext::write_rtf after a rendering, with
// none of the report, the match record, the tree or the document. It knows
// only markup that the grammar matches in full, as the corpora are, and
// applies a colour where the attribute stands (a "color" on an unknown
// element, which recolours an enclosing font after the fact, is not
// followed). When the RTF writer changes, this writer must follow it.

#include <string>

#include "text/wide_string.hpp"

namespace tintweave::bench {

// The RTF that `tintweave -o x.rtf` writes for `markup`.
std::string yardstick_rtf(wide_view markup);

}  // namespace tintweave::bench
