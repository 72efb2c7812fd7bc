#include "tree/tree_builder.hpp"

#include <algorithm>

#include <cassert>
#include <stdexcept>

#include "tree/element_kinds.hpp"

namespace tintweave {
namespace {

// Prints the one line of `n`, a text run or an element's start.
void dump_line(console_writer& out, const node& n, wide_view source) {
  if (n.kind == node_kind::text) {
    out << "text : " << n.text(source) << "\n";
  } else if (const auto color = n.color()) {
    out << "<font>, color : (" << std::int64_t{red_of(*color)} << ", " << std::int64_t{green_of(*color)} << ", "
        << std::int64_t{blue_of(*color)} << ")\n";
  } else if (const element_kind* row = find_element_kind(n.kind)) {
    out << row->dump;
  } else {
    assert(!"unknown node kind");
  }
}

}  // namespace

tree_builder::tree_builder(wide_view source) { set_source(source); }

void tree_builder::set_source(wide_view source) {
  source_ = source;
  // Every node but the root's end takes at least a unit of the source, so
  // blocks of that many seldom fill; a large source takes the largest, which
  // go back to the system as they are freed.
  const std::size_t nodes = std::max<std::size_t>(source.size() + 2, 4096);
  kinds_.size_for(nodes);
  places_.size_for(nodes);
}

void tree_builder::set_innermost_color(colorref color) {
  if (open_.empty()) {
    root_.set_color(color);
    return;
  }
  const open_element_at& at = open_.back();
  if (at.place == no_place) return;  // only a font shows a colour
  node start = innermost();
  start.set_color(color);
  places_[at.place] = {start.first_, start.second_};
}

void tree_builder::add_text(std::size_t offset, std::size_t length) {
  assert(offset <= source_.size() && length <= source_.size() - offset);
  // The kind last, here and below: a node counts once both lists hold it.
  places_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
  kinds_.push_back(node_kind::text);
}

void tree_builder::open_element(std::int32_t kind) {
  if (!is_element_kind(kind)) throw std::invalid_argument("not an element kind");
  std::size_t place = no_place;
  if (has_place(kind)) {
    places_.push_back({0, 0});  // a font without colour, until one is read
    place = places_.size() - 1;
  }
  kinds_.push_back(static_cast<std::uint8_t>(kind));
  open_.push_back({kind, place});
}

void tree_builder::close_node() {
  if (open_.empty()) return;
  kinds_.push_back(static_cast<std::uint8_t>(node_kind::end));
  open_.pop_back();
}

void tree_builder::dump(console_writer& out) const {
  dump_line(out, root_, source_);
  std::int64_t depth = 0;
  for_each([&](const node& n) {
    if (n.kind == node_kind::end) {
      --depth;
      return;
    }
    out << depth << " : ";
    dump_line(out, n, source_);
    if (n.kind != node_kind::text) ++depth;
  });
}

}  // namespace tintweave
