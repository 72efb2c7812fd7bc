/*
 * Appends a match's name and text together, so equal indexes pair up, then grows the tree.
 */
#include "markup/match_recorder.hpp"

namespace tintweave {

void match_recorder::record(wide_view text) const {
  if (result->record_matches) {
    result->names.push_back(name);
    result->values.push_back(text);
  }
  if (result->build_tree_while_parsing) build_tree(*result, name, text);
}

}  // namespace tintweave
