#pragma once

// Helpers shared by the tests: UTF-8 literals in, UTF-8 out for readable failures.

#include <string>
#include <utility>
#include <vector>

#include "markup/parse_result.hpp"
#include "text/utf.hpp"

namespace tintweave::testing {

inline wide_string w(std::string_view utf8) { return from_utf8(utf8); }
inline std::string u8(wide_view text) { return to_utf8(text); }

using match_list = std::vector<std::pair<std::string, std::string>>;

// The recorded (name, text) pairs of a parse, as UTF-8.
inline match_list matches_of(const parse_result& result) {
  match_list out;
  for (std::size_t i = 0; i < result.values.size(); ++i) out.emplace_back(u8(result.names[i]), u8(result.values[i]));
  return out;
}

}  // namespace tintweave::testing
