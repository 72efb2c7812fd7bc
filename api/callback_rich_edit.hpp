#pragma once

#include "render/rich_edit.hpp"
#include "tintweave/tintweave.h"

namespace tintweave::api {

// The renderer's five operations passed on to a caller's tw_rich_edit, with
// the Rich Edit record cut down to the properties the interface publishes.
class callback_rich_edit final : public rich_edit {
 public:
  explicit callback_rich_edit(const tw_rich_edit& target) : target_(target) {}

  void set_default_format(const char_format& format) override;
  void set_text(wide_view text) override;
  void set_selection(char_range range) override;
  void replace_selection(wide_view text) override;
  void set_selection_format(const char_format& format) override;

 private:
  const tw_rich_edit& target_;
};

// Whether every callback of `target` is set.
bool is_complete(const tw_rich_edit& target);

}  // namespace tintweave::api
