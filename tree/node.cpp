/*
 * Prints a tree of nodes as text, one line a node, each parent before its children. An element's
 * dump writes its own line, then dump_children walks every level below it with an explicit stack,
 * so deep nesting uses heap rather than call stack. Text is read from the source passed along.
 */
#include "tree/node.hpp"

#include <cassert>
#include <vector>

#include "tree/element_kinds.hpp"

namespace tintweave {
namespace {

// Prints the one line of `n` (without its children), as its dump does.
void dump_line(console_writer& out, const node& n, wide_view source) {
  if (n.kind == node_kind::text) {
    out << "text : " << static_cast<const text_node&>(n).text(source) << "\n";
  } else if (n.kind == node_kind::font && static_cast<const font_node&>(n).color) {
    // Red is the low byte: 0x000080FF prints as (255, 128, 0).
    const colorref color = *static_cast<const font_node&>(n).color;
    out << "<font>, color : (" << std::int64_t{red_of(color)} << ", " << std::int64_t{green_of(color)} << ", "
        << std::int64_t{blue_of(color)} << ")\n";
  } else if (const element_kind* row = find_element_kind(n.kind)) {
    // A font without colour ends up here too.
    out << row->dump;
  } else {
    assert(!"unknown node kind");
  }
}

}  // namespace

void node::dump_children(console_writer& out, std::int32_t depth, wide_view source) const {
  // Same lines as a recursive dump: each child is preceded by its parent's
  // depth, and an element's children follow its line directly.
  struct frame {
    const node* next;
    std::int32_t depth;
  };
  std::vector<frame> stack{{first_child(), depth}};
  while (!stack.empty()) {
    frame& top = stack.back();
    if (!top.next) {
      stack.pop_back();
      continue;
    }
    const node& child = *top.next;
    // Advance before the push below: it may reallocate the stack and leave `top` dangling, hence
    // also the copy of the depth.
    top.next = child.next_sibling();
    const std::int32_t parent_depth = top.depth;
    out << std::int64_t{parent_depth} << " : ";
    dump_line(out, child, source);
    // From depth 0, a text inside an i inside a b prints after "2 : ".
    if (child.first_child()) stack.push_back({child.first_child(), parent_depth + 1});
  }
}

void text_node::dump(console_writer& out, std::int32_t, wide_view source) const { dump_line(out, *this, source); }

void font_node::dump(console_writer& out, std::int32_t depth, wide_view source) const {
  dump_line(out, *this, source);
  dump_children(out, depth, source);
}

template <std::int32_t Kind>
void plain_element<Kind>::dump(console_writer& out, std::int32_t depth, wide_view source) const {
  dump_line(out, *this, source);
  dump_children(out, depth, source);
}

// The template's dump is defined only here, so other sources link against these instantiations.
template class plain_element<node_kind::s>;
template class plain_element<node_kind::b>;
template class plain_element<node_kind::i>;
template class plain_element<node_kind::u>;

}  // namespace tintweave
