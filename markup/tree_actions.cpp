#include "markup/tree_actions.hpp"

#include <algorithm>

namespace tintweave {

void build_tree_from_record(parse_result& result) {
  // A stretch of both lists at a time, where their entries lie together.
  while (!result.names.empty()) {
    stop_if_requested(result.stop);
    const auto names = result.names.stretch_at(0);
    const auto values = result.values.stretch_at(0);
    const std::size_t count = std::min(names.size(), values.size());
    for (std::size_t k = 0; k < count; ++k) build_tree(result, names[k], values[k]);
    result.names.pop_front(count);
    result.values.pop_front(count);
  }
}

}  // namespace tintweave
