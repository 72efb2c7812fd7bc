#pragma once

#include <memory>

#include "markup/match_names.hpp"
#include "markup/parse_result.hpp"
#include "markup/tree_actions.hpp"
#include "text/wide_string.hpp"

namespace tintweave {

// The Spirit form's action on every named match: record the match, then let
// the tree actions (markup/tree_actions.hpp) act on it. It fills both, as
// record_matches never has the parser do, so that one parse of the oracle
// can be held to the parser's record and to its tree.
struct match_recorder {
  parse_result* result;  // not owned: the record of the parse in progress
  match_name name;       // which of the six names this place in the rules carries

  template <typename Iterator>
  void operator()(Iterator first, Iterator last) const {
    record(wide_view(std::to_address(first), static_cast<std::size_t>(last - first)));
  }
  // `text` is a stretch of the markup the record is bound to.
  void record(wide_view text) const {
    result->names.push_back(name);
    result->values.push_back(text);
    build_tree(*result, name, text);
  }
};

}  // namespace tintweave
