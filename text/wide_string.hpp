#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace tintweave {

// Markup, match names and matched texts are UTF-16 code units on every
// platform, so positions, error points and CR LF arithmetic agree everywhere.
using wide_string = std::u16string;
using wide_view = std::u16string_view;

// a == b for the hot paths: libstdc++ compares char16_t strings unit by unit
// through a loop that tests each pair for order twice, a call per name.
constexpr bool same_units(wide_view a, wide_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
// The same against a literal: its size is known, so the compiler compares
// a word or two rather than looping.
template <std::size_t n>
bool same_units(wide_view a, const char16_t (&literal)[n]) {
  return a.size() == n - 1 && std::memcmp(a.data(), literal, (n - 1) * sizeof(char16_t)) == 0;
}

}  // namespace tintweave
