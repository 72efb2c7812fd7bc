#include "render/rich_edit.hpp"

namespace tintweave {

std::int32_t rich_edit::insert_run(std::int32_t at, wide_view text, const char_format& format) {
  set_selection({at, at});
  replace_selection(text);
  set_selection({at, -1});
  set_selection_format(format);

  // Pairs cannot overlap, so counting every CR followed by LF counts them:
  // in a long run without branches, so that the compiler vectorises the
  // loop; a short one, where that loop would run unit by unit, by its CRs.
  std::int32_t pairs = 0;
  if (text.size() >= 16) {
    for (std::size_t i = 1; i < text.size(); ++i)
      pairs += static_cast<std::int32_t>(text[i - 1] == u'\r') & static_cast<std::int32_t>(text[i] == u'\n');
  } else {
    for (std::size_t i = text.find(u'\r'); i != wide_view::npos; i = text.find(u'\r', i + 1)) {
      pairs += static_cast<std::int32_t>(i + 1 < text.size() && text[i + 1] == u'\n');
    }
  }
  return at + static_cast<std::int32_t>(text.size()) - pairs;
}

}  // namespace tintweave
