#include "render/node.hpp"

#include <cassert>

namespace tintweave {
namespace {

const node_list empty_list;

// Releases one node as the class its kind names; its children are the caller's.
void delete_one(node* n) {
  switch (n->kind) {
    case node_kind::text:
      delete static_cast<text_node*>(n);
      break;
    case node_kind::font:
      delete static_cast<font_node*>(n);
      break;
    case node_kind::s:
      delete static_cast<s_node*>(n);
      break;
    case node_kind::b:
      delete static_cast<b_node*>(n);
      break;
    case node_kind::i:
      delete static_cast<i_node*>(n);
      break;
    case node_kind::u:
      delete static_cast<u_node*>(n);
      break;
    default:
      assert(!"unknown node kind");
  }
}

// Prints the one line of `n` (without its children), as its dump does.
void dump_line(console_writer& out, const node& n) {
  switch (n.kind) {
    case node_kind::text:
      out << "text : " << wide_view(static_cast<const text_node&>(n).text) << "\n";
      break;
    case node_kind::font: {
      const auto& color = static_cast<const font_node&>(n).color;
      if (color) {
        out << "<font>, color : (" << std::int64_t{red_of(*color)} << ", " << std::int64_t{green_of(*color)}
            << ", " << std::int64_t{blue_of(*color)} << ")\n";
      } else {
        out << "<font>\n";
      }
      break;
    }
    case node_kind::s:
      out << "<s>\n";
      break;
    case node_kind::b:
      out << "<b>\n";
      break;
    case node_kind::i:
      out << "<i>\n";
      break;
    case node_kind::u:
      out << "<u>\n";
      break;
    default:
      assert(!"unknown node kind");
  }
}

}  // namespace

void node::add_child(node* child) {
  if (!children) children = std::make_unique<node_list>();
  children->push_back(child);
}

const node_list& node::child_list() const { return children ? *children : empty_list; }

void destroy_node(node* root) {
  // Splice each node's children onto a work list before releasing it, so the
  // call stack stays flat however deep the tree is.
  std::vector<node*> pending{root};
  while (!pending.empty()) {
    node* n = pending.back();
    pending.pop_back();
    if (n->children) {
      pending.insert(pending.end(), n->children->rbegin(), n->children->rend());
    }
    delete_one(n);
  }
}

void node::dump_children(console_writer& out, std::int32_t depth) const {
  // Same lines as a recursive dump: each child is preceded by its parent's
  // depth, and an element's children follow its line directly.
  struct frame {
    const node_list* list;
    std::size_t next;
    std::int32_t depth;
  };
  std::vector<frame> stack{{&child_list(), 0, depth}};
  while (!stack.empty()) {
    frame& top = stack.back();
    if (top.next == top.list->size()) {
      stack.pop_back();
      continue;
    }
    const node& child = *(*top.list)[top.next++];
    const std::int32_t child_depth = top.depth + 1;
    out << std::int64_t{top.depth} << " : ";
    dump_line(out, child);
    if (child.kind != node_kind::text && child.children) {
      stack.push_back({child.children.get(), 0, child_depth});
    }
  }
}

void text_node::dump(console_writer& out, std::int32_t) const { dump_line(out, *this); }

void font_node::dump(console_writer& out, std::int32_t depth) const {
  dump_line(out, *this);
  dump_children(out, depth);
}

template <std::int32_t Kind>
void plain_element<Kind>::dump(console_writer& out, std::int32_t depth) const {
  dump_line(out, *this);
  dump_children(out, depth);
}

template class plain_element<node_kind::s>;
template class plain_element<node_kind::b>;
template class plain_element<node_kind::i>;
template class plain_element<node_kind::u>;

tree_builder::tree_builder() : root_(new font_node) { open_nodes.push_back(root_); }

tree_builder::~tree_builder() { destroy_node(root_); }

void tree_builder::open_node(node* element) {
  innermost().add_child(element);
  open_nodes.push_back(element);
}

void tree_builder::close_node() {
  if (open_nodes.size() > 1) open_nodes.pop_back();
}

}  // namespace tintweave
