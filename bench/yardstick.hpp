#pragma once

// The yardstick: a minimal one-pass converter that the benchmarks hold
// tintweave against. It tokenises the markup once with a stack of formats
// and writes the same RTF as richtext::write_rtf after a rendering, with
// none of the report, the match record, the tree or the document. It knows
// only markup that the grammar matches in full, as the corpora are, and
// applies a colour where the attribute stands (a "color" on an unknown
// element, which recolours an enclosing font after the fact, is not
// followed).
//
// It is also the RTF writer's oracle: written apart from richtext/, it must
// give write_rtf's bytes exactly, on every corpus and on small texts
// (tests/bench/yardstick_test.cpp), so a change to the writer's output
// shows there first. A change meant to alter those bytes changes this
// writer too.

#include <string>

#include "text/wide_string.hpp"

namespace tintweave::bench {

// The RTF that `tintweave -o x.rtf` writes for `markup`.
std::string yardstick_rtf(wide_view markup);

}  // namespace tintweave::bench
