#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/console_writer.hpp"
#include "text/wide_string.hpp"
#include "tree/block_list.hpp"
#include "tree/node.hpp"

namespace tintweave {

// The document tree of one parse and the builder state that grows it. The
// tree is held as its nodes in document order, the way the markup writes it:
// each element is its start node, its children, then its end node, and an
// element still open when the parse ends has no end node. Building appends
// at the back; reading goes from the front. Destroying it frees the blocks
// of nodes in one pass: no recursion, whatever the tree's depth or size.
class tree_builder {
 public:
  // `source`: the markup whose stretches the text runs will be.
  explicit tree_builder(wide_view source = {});
  tree_builder(const tree_builder&) = delete;
  tree_builder& operator=(const tree_builder&) = delete;

  // The markup that text runs point into (at most 2^32 - 1 units); it must
  // outlive the tree. Set it before the first add_text: the nodes' blocks
  // are sized from it then.
  void set_source(wide_view source);
  wide_view source() const { return source_; }

  // Building.
  // The root: a font, never closed, that is not one of the nodes. It takes
  // a colour only from an attribute of an unknown element outside every
  // other (see innermost), which shows in the dump alone.
  const node& root() const { return root_; }
  // The start of the innermost open element, or the root: where a colour
  // attribute goes. It may already have children.
  node innermost() const { return open_.empty() ? root_ : (*this)[open_.back()]; }
  void set_innermost_color(colorref color);
  // Appends a text run, the stretch [offset, offset + length) of source(),
  // as the last child of the innermost open element.
  void add_text(std::size_t offset, std::size_t length);
  // Appends the start of an element of `kind` (1 to 5), which becomes the
  // innermost open element.
  void open_element(std::int32_t kind);
  // Ends the innermost open element; the root is never closed.
  void close_node();
  // Number of open elements, the root included (at least 1).
  std::size_t depth() const { return open_.size() + 1; }

  // Reading, once building is done.
  // The nodes after the root, in document order.
  std::size_t size() const { return kinds_.size(); }
  bool empty() const { return kinds_.empty(); }
  node operator[](std::size_t i) const { return node(kinds_[i], places_[i].first, places_[i].second); }
  node front() const { return (*this)[0]; }
  // Takes the first node. Each block of nodes is freed once all of its nodes
  // are taken, so a reader that takes them as it goes (the renderer) makes
  // room for what it builds from them.
  void pop_front() {
    kinds_.pop_front();
    places_.pop_front();
  }
  // Calls visit(node) for every node in order, taking each as pop_front
  // does: the same as a loop of front() and pop_front(), in a few
  // instructions a node, as it reads a block's stretch at a time.
  template <typename Visit>
  void take_each(Visit&& visit) {
    while (!empty()) take_stretch(visit);
  }
  // The same for the first stretch of nodes only (at most a block's): a
  // reader that has more to do between stretches calls this in a loop.
  template <typename Visit>
  void take_stretch(Visit&& visit) {
    const auto kinds = kinds_.stretch_at(0);
    const auto places = places_.stretch_at(0);
    const std::size_t count = std::min(kinds.size(), places.size());
    for (std::size_t i = 0; i < count; ++i) visit(node(kinds[i], places[i].first, places[i].second));
    kinds_.pop_front(count);
    places_.pop_front(count);
  }

  // Prints the whole tree: the root's line, then "<depth> : " and the line
  // of each node, depth 0 for the root's children.
  void dump(console_writer& out) const;

 private:
  // A node's two numbers: a text run's offset and length, a font's colour
  // and whether it has one.
  struct place {
    std::uint32_t first;
    std::uint32_t second;
  };
  void append(const node& n);

  wide_view source_;
  node root_ = node::start(node_kind::font);
  // A node is its kind, one byte, and its two numbers, eight bytes, kept
  // apart as the record keeps its names and texts: nine bytes a node, where
  // a deep markup makes a node for every few characters.
  block_list<std::uint8_t> kinds_;
  block_list<place> places_;
  std::vector<std::size_t> open_;  // where each open element's start is, innermost last
};

}  // namespace tintweave
