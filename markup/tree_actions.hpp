#pragma once

// What each named match means for the document tree: a text run, an element
// opened or closed, an attribute read.

#include "markup/match_names.hpp"
#include "markup/parse_color.hpp"
#include "markup/parse_result.hpp"
#include "text/wide_string.hpp"
#include "tree/element_kinds.hpp"

namespace tintweave {

// The tree work for one recorded match (also what record() calls last).
// `text` is a stretch of the record's markup when the match is a text run.
// Inline: a parser that knows which match it made (the hand reading, at
// each of its calls) then does that match's work without the switch.
inline void build_tree(parse_result& result, match_name name, wide_view text) {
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

// The same for a match given as where it lies in the record's markup, as
// the hand reading finds it: a text run goes to the tree as it is, with no
// view made and measured back.
inline void build_tree(parse_result& result, match_name name, std::size_t offset, std::size_t length) {
  if (name == match_name::bare_element || name == match_name::content) {
    result.builder.add_text(offset, length);
    return;
  }
  build_tree(result, name, wide_view(result.builder.source().data() + offset, length));
}

// The tree work for every recorded match in order, as if done while parsing
// (after a parse with record_matches), taking each match off the record as
// it goes: the record shrinks as the tree grows.
void build_tree_from_record(parse_result& result);

}  // namespace tintweave
