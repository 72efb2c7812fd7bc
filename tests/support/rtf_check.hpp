#pragma once

// The shape every RTF the writer makes must have, for the writer's tests and
// the fuzz target alike.

#include <string>
#include <string_view>

namespace tintweave::testing {

// What is wrong with `rtf`, or an empty string when nothing is: it must be
// pure ASCII, its braces (outside escapes) balanced, its one outer group
// closed only at the end, and it must end with the paragraph mark that
// readers absorb.
inline std::string rtf_fault(std::string_view rtf) {
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (static_cast<unsigned char>(rtf[i]) >= 0x80) return "byte " + std::to_string(i) + " is not ASCII";
  }
  long depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;  // an escaped brace or backslash is text
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}') {
      if (depth == 0) return "unbalanced '}' at byte " + std::to_string(i);
      if (--depth == 0 && i + 2 != rtf.size()) return "the outer group closes at byte " + std::to_string(i);
    }
  }
  if (depth != 0) return std::to_string(depth) + " groups left open";
  if (!rtf.ends_with("\\par\n}\n")) return "no closing paragraph mark";
  return {};
}

}  // namespace tintweave::testing
