#pragma once

#include <type_traits>

#include "api/conversion.hpp"
#include "render/rich_edit.hpp"
#include "tintweave/tintweave.h"

namespace tintweave::api {

// The Rich Edit record cut down to the properties the interface publishes.
tw_char_format published(const char_format& format);

// The core's units are char16_t, the C interface's uint16_t: same size and
// representation.
inline const std::uint16_t* units(wide_view text) {
  static_assert(sizeof(char16_t) == sizeof(std::uint16_t));
  return reinterpret_cast<const std::uint16_t*>(text.data());
}

// The renderer's five operations passed on to a caller's tw_rich_edit or
// tw_target; a tw_target callback's non-zero status stops the conversion.
template <class Target>
class callback_rich_edit final : public rich_edit {
 public:
  explicit callback_rich_edit(const Target& target) : target_(target) {}

  void set_default_format(const char_format& format) override {
    const tw_char_format f = published(format);
    call(target_.set_default_format, &f);
  }
  void set_text(wide_view text) override { call(target_.set_text, units(text), text.size()); }
  void set_selection(char_range range) override { call(target_.set_selection, range.cpMin, range.cpMax); }
  void replace_selection(wide_view text) override { call(target_.replace_selection, units(text), text.size()); }
  void set_selection_format(const char_format& format) override {
    const tw_char_format f = published(format);
    call(target_.set_selection_format, &f);
  }

 private:
  template <class Callback, class... Args>
  void call(Callback callback, Args... args) {
    if constexpr (std::is_void_v<std::invoke_result_t<Callback, void*, Args...>>) {
      callback(target_.context, args...);
    } else if (callback(target_.context, args...) != 0) {
      throw stopped_by_caller();
    }
  }

  const Target& target_;
};

// Whether every callback of `target` is set.
template <class Target>
bool is_complete(const Target& target) {
  return target.set_default_format && target.set_text && target.set_selection && target.replace_selection &&
         target.set_selection_format;
}

}  // namespace tintweave::api
