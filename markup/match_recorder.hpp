#pragma once

#include <memory>

#include "markup/match_names.hpp"
#include "markup/parse_result.hpp"
#include "text/wide_string.hpp"

namespace tintweave {

// The action on every named match of the grammar: record the match, then
// let the tree builder act on it.
struct match_recorder {
  parse_result* result;  // not owned: the record of the parse in progress
  match_name name;       // which of the six names this place in the rules carries

  template <typename Iterator>
  void operator()(Iterator first, Iterator last) const {
    record(wide_view(std::to_address(first), static_cast<std::size_t>(last - first)));
  }
  // `text` is a stretch of the markup the record is bound to.
  void record(wide_view text) const;
};

// The tree work for one recorded match (also what record() calls last).
// `text` is a stretch of the record's markup when the match is a text run.
void build_tree(parse_result& result, match_name name, wide_view text);

// The tree work for every recorded match in order, as if done while parsing
// (parse with build_tree_while_parsing false), taking each match off the
// record as it goes: the record shrinks as the tree grows.
void build_tree_from_record(parse_result& result);

// The attribute name most recently matched, in this process. Never cleared:
// it carries over from one conversion to the next.
const wide_string& last_key();

}  // namespace tintweave
