/*
 * Grows the document tree and prints it. The builder keeps the path of open elements in open_: a
 * new node is linked under the top entry, an element then becomes the top itself, and closing pops
 * it. Printing starts from a node's own line, which dump_line writes for the class dumps and for
 * the walk in dump_children alike.
 */
#include "render/node.hpp"

#include <cassert>
#include <stdexcept>

#include "render/element_kinds.hpp"

namespace tintweave {
namespace {

// Prints the one line of `n` (without its children), as its dump does.
void dump_line(console_writer& out, const node& n, wide_view source) {
  if (n.kind == node_kind::text) {
    out << "text : " << static_cast<const text_node&>(n).text(source) << "\n";
  } else if (n.kind == node_kind::font && static_cast<const font_node&>(n).color) {
    const colorref color = *static_cast<const font_node&>(n).color;
    out << "<font>, color : (" << std::int64_t{red_of(color)} << ", " << std::int64_t{green_of(color)} << ", "
        << std::int64_t{blue_of(color)} << ")\n";
  } else if (const element_kind* row = find_element_kind(n.kind)) {
    // A font without a colour also ends here and prints its table line.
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
  // With no children the first frame holds null and is popped at once, printing nothing.
  std::vector<frame> stack{{first_child(), depth}};
  while (!stack.empty()) {
    frame& top = stack.back();
    if (!top.next) {
      stack.pop_back();
      continue;
    }
    const node& child = *top.next;
    // Advance before the push below, which may move the frames and leave `top` dangling.
    top.next = child.next_sibling();
    const std::int32_t parent_depth = top.depth;
    out << std::int64_t{parent_depth} << " : ";
    dump_line(out, child, source);
    // For a b holding one run, dumped from depth 0, b's line follows "0 : " and the run's follows
    // "1 : ".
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

template class plain_element<node_kind::s>;
template class plain_element<node_kind::b>;
template class plain_element<node_kind::i>;
template class plain_element<node_kind::u>;

// The root is the bottom entry, so open_.back() is valid from the start.
tree_builder::tree_builder(wide_view source) : source_(source) { open_.push_back({&root_, nullptr}); }

void tree_builder::append(node& child) {
  open_element_entry& parent = open_.back();
  // Remembering the last child links a new one without walking its siblings.
  if (parent.last_child) {
    parent.last_child->next_sibling_ = &child;
  } else {
    parent.element->first_child_ = &child;
  }
  parent.last_child = &child;
}

const text_node& tree_builder::add_text(std::size_t offset, std::size_t length) {
  // Subtracting, rather than adding offset and length, cannot wrap around.
  assert(offset <= source_.size() && length <= source_.size() - offset);
  auto& run = arena_.make<text_node>(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length));
  append(run);
  return run;
}

node& tree_builder::open_element(std::int32_t kind) {
  const element_kind* row = find_element_kind(kind);
  // Thrown before anything is made or linked, so the tree stays unchanged.
  if (!row) throw std::invalid_argument("not an element kind");
  node& element = row->make(arena_);
  append(element);
  open_.push_back({&element, nullptr});
  return element;
}

void tree_builder::close_node() {
  // A close with only the root open is ignored.
  if (open_.size() > 1) open_.pop_back();
}

}  // namespace tintweave
