#pragma once

#include <memory>

#include "markup/match_names.hpp"
#include "markup/parse_result.hpp"
#include "markup/tree_actions.hpp"
#include "text/wide_string.hpp"

namespace tintweave {

// The action on every named match of the grammar: record the match, then
// let the tree actions (tree_actions.hpp) act on it.
struct match_recorder {
  parse_result* result;  // not owned: the record of the parse in progress
  match_name name;       // which of the six names this place in the rules carries

  template <typename Iterator>
  void operator()(Iterator first, Iterator last) const {
    record(wide_view(std::to_address(first), static_cast<std::size_t>(last - first)));
  }
  // `text` is a stretch of the markup the record is bound to.
  void record(wide_view text) const {
    if (result->record_matches) {
      result->names.push_back(name);
      result->values.push_back(text);
    }
    if (result->build_tree_while_parsing) build_tree(*result, name, text);
  }
};

}  // namespace tintweave
