#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "console/console_writer.hpp"
#include "render/char_format.hpp"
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

class node;
// A node's children in document order; each entry is owned by the node.
using node_list = std::vector<node*>;

// Base of the six node classes. There is deliberately no virtual destructor:
// nodes are destroyed by destroy_node(), which switches on `kind`.
class node {
 public:
  node(const node&) = delete;
  node& operator=(const node&) = delete;

  // Prints this node's line, then its subtree; `depth` is the number that
  // dump_children prints before each child line.
  virtual void dump(console_writer& out, std::int32_t depth) const = 0;
  // Prints "<depth> : " and the child's dump for each child, walking the
  // subtree with an explicit stack so deep trees cannot overflow the call stack.
  void dump_children(console_writer& out, std::int32_t depth) const;
  // Appends `child` (newly made, now owned by this node).
  void add_child(node* child);
  // The children, or an empty list when none was ever added.
  const node_list& child_list() const;

  const std::int32_t kind;
  // Made on the first add_child only: text runs and empty elements carry none.
  std::unique_ptr<node_list> children;

 protected:
  explicit node(std::int32_t kind) : kind(kind) {}
  ~node() = default;
};

class text_node final : public node {
 public:
  explicit text_node(wide_string text) : node(node_kind::text), text(std::move(text)) {}
  void dump(console_writer& out, std::int32_t depth) const override;
  // The matched text exactly as matched.
  wide_string text;
};

class font_node final : public node {
 public:
  font_node() : node(node_kind::font) {}
  void dump(console_writer& out, std::int32_t depth) const override;
  // Absent until a "color" attribute is read for this element.
  std::optional<colorref> color;
};

// s, b, i and u carry nothing but their kind.
template <std::int32_t Kind>
class plain_element final : public node {
 public:
  plain_element() : node(Kind) {}
  void dump(console_writer& out, std::int32_t depth) const override;
};
using s_node = plain_element<node_kind::s>;
using b_node = plain_element<node_kind::b>;
using i_node = plain_element<node_kind::i>;
using u_node = plain_element<node_kind::u>;

// Destroys `root` and every node below it, each exactly once, without
// recursion (a million nested elements must not grow the call stack).
void destroy_node(node* root);

// The builder state of one parse: the root and the path of open elements.
class tree_builder {
 public:
  tree_builder();
  ~tree_builder();
  tree_builder(const tree_builder&) = delete;
  tree_builder& operator=(const tree_builder&) = delete;

  // The root: a font_node without colour, never closed.
  font_node& root() const { return *root_; }
  // The node that receives new children.
  node& innermost() const { return *open_nodes.back(); }
  // Makes `element` (newly made, taken over) the last child of innermost()
  // and then the new innermost.
  void open_node(node* element);
  // Closes the innermost element; the root is never closed.
  void close_node();
  // Number of open nodes, the root included (at least 1).
  std::size_t depth() const { return open_nodes.size(); }

 private:
  font_node* root_;             // owned
  std::vector<node*> open_nodes;  // not owned; bottom entry is root_
};

}  // namespace tintweave
