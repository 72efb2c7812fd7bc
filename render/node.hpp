#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/console_writer.hpp"
#include "render/char_format.hpp"
#include "render/node_arena.hpp"
#include "text/wide_string.hpp"

namespace tintweave {

// Kind codes stored in every node; readers switch on these, not on the class.
namespace node_kind {
constexpr std::int32_t text = 0;
constexpr std::int32_t font = 1;
constexpr std::int32_t s = 2;
constexpr std::int32_t b = 3;
constexpr std::int32_t i = 4;
constexpr std::int32_t u = 5;
}  // namespace node_kind

class tree_builder;

// Base of the six node classes. Nodes live in their tree's arena and are
// never destroyed one by one (the arena frees them all at once), so there is
// no virtual destructor and every node class is trivially destructible.
// Children are a singly linked list through the nodes themselves.
class node {
 public:
  node(const node&) = delete;
  node& operator=(const node&) = delete;

  // Prints this node's line, then its subtree; `depth` is the number that
  // dump_children prints before each child line. `source` is the markup
  // that the tree's text runs lie in (tree_builder::source()).
  virtual void dump(console_writer& out, std::int32_t depth, wide_view source) const = 0;
  // Prints "<depth> : " and the child's dump for each child, walking the
  // subtree with an explicit stack so deep trees cannot overflow the call stack.
  void dump_children(console_writer& out, std::int32_t depth, wide_view source) const;

  // The first child, or null; text runs and empty elements have none.
  const node* first_child() const { return first_child_; }
  // The next child of the same parent, or null after the last.
  const node* next_sibling() const { return next_sibling_; }

 private:
  friend class tree_builder;
  node* first_child_ = nullptr;   // owned by the tree's arena, like every node
  node* next_sibling_ = nullptr;

 public:
  // After the links, so that a text run's offset and length fill the room
  // behind it: 40 bytes a run rather than 48.
  const std::int32_t kind;

 protected:
  explicit node(std::int32_t kind) : kind(kind) {}
  ~node() = default;
};

// A run of text, held as where it lies in the markup rather than as a copy.
class text_node final : public node {
 public:
  text_node(std::uint32_t offset, std::uint32_t length) : node(node_kind::text), offset_(offset), length_(length) {}
  void dump(console_writer& out, std::int32_t depth, wide_view source) const override;

  // Where the run starts in the markup, in UTF-16 code units from its start.
  std::size_t offset() const { return offset_; }
  // The run's length in UTF-16 code units.
  std::size_t length() const { return length_; }
  // The matched text exactly as matched, from `source`, the markup parsed.
  wide_view text(wide_view source) const { return source.substr(offset_, length_); }

 private:
  std::uint32_t offset_;
  std::uint32_t length_;
};

class font_node final : public node {
 public:
  font_node() : node(node_kind::font) {}
  void dump(console_writer& out, std::int32_t depth, wide_view source) const override;
  // Absent until a "color" attribute is read for this element.
  std::optional<colorref> color;
};

// s, b, i and u carry nothing but their kind.
template <std::int32_t Kind>
class plain_element final : public node {
 public:
  plain_element() : node(Kind) {}
  void dump(console_writer& out, std::int32_t depth, wide_view source) const override;
};
using s_node = plain_element<node_kind::s>;
using b_node = plain_element<node_kind::b>;
using i_node = plain_element<node_kind::i>;
using u_node = plain_element<node_kind::u>;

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
  node_arena arena_;                     // every node but the root
  std::vector<open_element_entry> open_;  // bottom entry is the root
};

}  // namespace tintweave
