#pragma once

// A document tree built by hand: each text run is appended to the tree's
// own source text as it is added, so tests write runs as literals.

#include "tree/tree_builder.hpp"

namespace tintweave::testing {

class hand_tree {
 public:
  hand_tree& text(wide_view run) {
    const std::size_t at = source_.size();
    source_ += run;
    tree.set_source(source_);
    tree.add_text(at, run.size());
    return *this;
  }
  hand_tree& open(std::int32_t kind) {
    tree.open_element(kind);
    return *this;
  }
  hand_tree& open_font(colorref color) {
    tree.open_element(node_kind::font);
    tree.set_innermost_color(color);
    return *this;
  }
  hand_tree& close() {
    tree.close_node();
    return *this;
  }

  tree_builder tree;

 private:
  wide_string source_;
};

}  // namespace tintweave::testing
