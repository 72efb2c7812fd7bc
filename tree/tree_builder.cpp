#include "tree/tree_builder.hpp"

#include <cassert>
#include <stdexcept>

#include "tree/element_kinds.hpp"

namespace tintweave {

tree_builder::tree_builder(wide_view source) : source_(source) { open_.push_back({&root_, nullptr}); }

void tree_builder::append(node& child) {
  open_element_entry& parent = open_.back();
  if (parent.last_child) {
    parent.last_child->next_sibling_ = &child;
  } else {
    parent.element->first_child_ = &child;
  }
  parent.last_child = &child;
}

const text_node& tree_builder::add_text(std::size_t offset, std::size_t length) {
  assert(offset <= source_.size() && length <= source_.size() - offset);
  auto& run = arena_.make<text_node>(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length));
  append(run);
  return run;
}

node& tree_builder::open_element(std::int32_t kind) {
  const element_kind* row = find_element_kind(kind);
  if (!row) throw std::invalid_argument("not an element kind");
  node& element = row->make(arena_);
  append(element);
  open_.push_back({&element, nullptr});
  return element;
}

void tree_builder::close_node() {
  if (open_.size() > 1) open_.pop_back();
}

}  // namespace tintweave
