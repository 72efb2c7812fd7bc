#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/wide_string.hpp"
#include "tree/node.hpp"
#include "tree/node_arena.hpp"

namespace tintweave {

// The document tree of one parse and the builder state that grows it: the
// root, the path of open elements, and the arena that owns every other node.
// Destroying it frees the arena's blocks in one pass: no recursion, no
// allocation, whatever the tree's depth or size.
class tree_builder {
 public:
  // `source`: the markup whose stretches the text runs will be.
  explicit tree_builder(wide_view source = {});
  tree_builder(const tree_builder&) = delete;
  tree_builder& operator=(const tree_builder&) = delete;

  // The markup that text runs point into (at most 2^32 - 1 units); it must
  // outlive the tree. Set it before the first add_text.
  void set_source(wide_view source) { source_ = source; }
  wide_view source() const { return source_; }

  // The root: a font_node without colour, never closed.
  font_node& root() { return root_; }
  const font_node& root() const { return root_; }
  // The node that receives new children.
  node& innermost() const { return *open_.back().element; }
  // Appends a text run, the stretch [offset, offset + length) of source(),
  // as the last child of innermost().
  const text_node& add_text(std::size_t offset, std::size_t length);
  // Makes an element of `kind` (1 to 5) the last child of innermost() and
  // then the new innermost.
  node& open_element(std::int32_t kind);
  // Closes the innermost element; the root is never closed.
  void close_node();
  // Number of open nodes, the root included (at least 1).
  std::size_t depth() const { return open_.size(); }

  // Prints the whole tree: the root's dump at depth 0.
  void dump(console_writer& out) const { root_.dump(out, 0, source_); }

 private:
  // An open element and its last child so far, where the next child goes.
  struct open_element_entry {
    node* element;
    node* last_child;
  };
  void append(node& child);

  wide_view source_;
  font_node root_;
  node_arena arena_;                      // every node but the root
  std::vector<open_element_entry> open_;  // bottom entry is the root
};

}  // namespace tintweave
