#pragma once

#include "console/console_writer.hpp"
#include "render/rich_edit.hpp"
#include "tree/conversion_stop.hpp"
#include "tree/tree_builder.hpp"

namespace tintweave {

// Replaces the content of `control` with the tree's text runs, each formatted
// by its enclosing elements, and writes the trace of the walk to `out`.
// Takes the tree's nodes as it goes, leaving it empty: the document grows
// into the room they free. Looks at `stop`, when given, between stretches
// of nodes, and throws conversion_stopped once it is requested. Always
// returns true.
bool render_document(tree_builder& tree, rich_edit& control, console_writer& out,
                     const conversion_stop* stop = nullptr);

}  // namespace tintweave
