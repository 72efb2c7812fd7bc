#pragma once

// What each named match means for the document tree: a text run, an element
// opened or closed, an attribute read.

#include "markup/match_names.hpp"
#include "markup/parse_result.hpp"
#include "text/wide_string.hpp"

namespace tintweave {

// The tree work for one recorded match (also what record() calls last).
// `text` is a stretch of the record's markup when the match is a text run.
void build_tree(parse_result& result, match_name name, wide_view text);

// The tree work for every recorded match in order, as if done while parsing
// (parse with build_tree_while_parsing false), taking each match off the
// record as it goes: the record shrinks as the tree grows.
void build_tree_from_record(parse_result& result);

}  // namespace tintweave
