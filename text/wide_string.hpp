#pragma once

#include <string>
#include <string_view>

namespace tintweave {

// Markup, match names and matched texts are UTF-16 code units on every
// platform, so positions, error points and CR LF arithmetic agree everywhere.
using wide_string = std::u16string;
using wide_view = std::u16string_view;

}  // namespace tintweave
