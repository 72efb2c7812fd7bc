#pragma once

#include <vector>

#include "markup/match_names.hpp"
#include "markup/text_list.hpp"
#include "render/node.hpp"
#include "text/wide_string.hpp"

namespace tintweave {

// What one parse fills. Entries are only appended, in the order the named
// matches completed, and never undone when an enclosing attempt fails later.
// Declaration order matters: destruction releases the tree first, then
// `values`, then `names`.
struct parse_result {
  // Entry i: the match name of the i-th recorded match ("bare-element", ...).
  match_name_list names;
  // Entry i: the text of that match, copied unchanged from the input.
  text_list values;
  // The document tree that the same matches grow.
  tree_builder builder;
};

}  // namespace tintweave
