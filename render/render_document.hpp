#pragma once

#include "console/console_writer.hpp"
#include "render/rich_edit.hpp"
#include "tree/tree_builder.hpp"

namespace tintweave {

// Replaces the content of `control` with the tree's text runs, each formatted
// by its enclosing elements, and writes the trace of the walk to `out`.
// Takes the tree's nodes as it goes, leaving it empty: the document grows
// into the room they free.
void render_document(tree_builder& tree, rich_edit& control, console_writer& out);

}  // namespace tintweave
