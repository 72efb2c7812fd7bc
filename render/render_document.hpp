#pragma once

#include "console/console_writer.hpp"
#include "render/rich_edit.hpp"
#include "tree/tree_builder.hpp"

namespace tintweave {

// Replaces the content of `control` with the tree's text runs, each formatted
// by its enclosing elements, and writes the trace of the walk to `out`.
// Depth-first without recursion. Always returns true.
bool render_document(const tree_builder& builder, rich_edit& control, console_writer& out);

}  // namespace tintweave
