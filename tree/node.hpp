#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/console_writer.hpp"
#include "text/wide_string.hpp"
#include "tree/char_format.hpp"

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

class tree_builder;  // tree/tree_builder.hpp: the only code that links nodes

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
  node* first_child_ = nullptr;  // owned by the tree's arena, like every node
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

}  // namespace tintweave
