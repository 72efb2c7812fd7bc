#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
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
  node innermost() const {
    if (open_.empty()) return root_;
    const open_element_at& at = open_.back();
    return at.place == no_place ? node::start(at.kind) : with_place(at.kind, places_[at.place]);
  }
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
  node front() const {
    const std::uint8_t kind = kinds_[0];
    return has_place(kind) ? with_place(kind, places_[0]) : node::start(kind);
  }
  // Takes the first node. Each block of nodes is freed once all of its nodes
  // are taken, so a reader that takes them as it goes (the renderer) makes
  // room for what it builds from them.
  void pop_front() {
    if (has_place(kinds_[0])) places_.pop_front();
    kinds_.pop_front();
  }
  // Calls visit(node) for every node in order, leaving the tree as it is
  // (the dump, and tests that look at the nodes).
  template <typename Visit>
  void for_each(Visit&& visit) const {
    std::size_t place = 0;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
      const std::uint8_t kind = kinds_[i];
      visit(has_place(kind) ? with_place(kind, places_[place++]) : node::start(kind));
    }
  }
  // Calls visit(node) for every node in order, taking each as pop_front
  // does: the same as a loop of front() and pop_front(), in a few
  // instructions a node, as it reads a block's stretch at a time.
  template <typename Visit>
  void take_each(Visit&& visit) {
    while (!empty()) take_stretch(visit);
  }
  // The same for the first stretch of nodes only (at most a block's, and no
  // more than stretch_nodes): a reader that has more to do between stretches
  // (look at a stop) calls this in a loop.
  static constexpr std::size_t stretch_nodes = std::size_t{1} << 17;
  template <typename Visit>
  void take_stretch(Visit&& visit) {
    const auto whole = kinds_.stretch_at(0);
    const auto kinds = whole.first(std::min(whole.size(), stretch_nodes));
    std::span<const place> places;
    std::size_t taken = 0;  // of `places`
    for (const std::uint8_t kind : kinds) {
      place at{0, 0};
      if (has_place(kind)) {
        if (taken == places.size()) {
          if (taken != 0) places_.pop_front(taken);
          places = places_.stretch_at(0);
          taken = 0;
        }
        at = places[taken++];
      }
      // One call, so that the visit is inlined once.
      visit(with_place(kind, at));
    }
    kinds_.pop_front(kinds.size());
    if (taken != 0) places_.pop_front(taken);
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
  // Only a text run and a font have numbers: the other starts and every
  // end are their kind alone.
  static constexpr bool has_place(std::int32_t kind) {
    static_assert(node_kind::text == 0 && node_kind::font == 1, "one comparison tells both");
    return static_cast<std::uint32_t>(kind) <= node_kind::font;
  }
  static constexpr node with_place(std::int32_t kind, place at) { return node(kind, at.first, at.second); }
  static constexpr std::size_t no_place = static_cast<std::size_t>(-1);
  struct open_element_at {
    std::int32_t kind;
    std::size_t place;  // a font's, to take its colour; no_place for the others
  };

  wide_view source_;
  node root_ = node::start(node_kind::font);
  // A node is its kind, one byte, and, for a text run or a font, its two
  // numbers, eight bytes, in a list of their own: where a markup makes a
  // node for every few characters, most of them tags, the starts of
  // s, b, i and u and every end take a byte alone.
  block_list<std::uint8_t> kinds_;
  block_list<place> places_;
  std::vector<open_element_at> open_;  // innermost last
};

}  // namespace tintweave
