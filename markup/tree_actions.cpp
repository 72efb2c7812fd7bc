#include "markup/tree_actions.hpp"

#include <algorithm>

#include "markup/parse_color.hpp"
#include "tree/element_kinds.hpp"

namespace tintweave {

void build_tree(parse_result& result, match_name name, wide_view text) {
  tree_builder& tree = result.builder;
  switch (name) {
    case match_name::bare_element:
    case match_name::content:
      tree.add_text(static_cast<std::size_t>(text.data() - tree.source().data()), text.size());
      break;
    case match_name::tag_begin:
      if (const element_kind* row = find_element_tag(text)) tree.open_element(row->kind);
      break;
    case match_name::tag_end:
      tree.close_node();
      break;
    case match_name::key:
      result.last_key = text;
      break;
    case match_name::val: {
      if (tree.innermost().kind == node_kind::font && same_units(result.last_key, u"color")) {
        tree.set_innermost_color(parse_color(text));
      }
      break;
    }
  }
}

void build_tree_from_record(parse_result& result) {
  // A stretch of both lists at a time, where their entries lie together.
  while (!result.names.empty()) {
    const auto names = result.names.stretch_at(0);
    const auto values = result.values.stretch_at(0);
    const std::size_t count = std::min(names.size(), values.size());
    for (std::size_t k = 0; k < count; ++k) build_tree(result, names[k], values[k]);
    result.names.pop_front(count);
    result.values.pop_front(count);
  }
}

}  // namespace tintweave
