/*
 * Writes text for a terminal by copying the stretches between hidden controls whole and putting a
 * printable notation in each control's place.
 */
#include "text/visible_text.hpp"

#include <cstdio>

#include "text/utf.hpp"

namespace tintweave {
namespace {

bool is_hidden_control(char16_t u) { return is_control_character(u) && u != u'\t' && u != u'\n' && u != u'\r'; }

}  // namespace

std::string code_point_name(char32_t c) {
  // Room for any 32-bit value: "U+", eight hex digits and the NUL take 11.
  char name[12];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

std::string code_notation(char32_t c) {
  std::string out = "<";
  out += code_point_name(c);
  out += '>';
  return out;
}

void append_visible_utf8(std::string& out, wide_view text) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (!is_hidden_control(u)) continue;
    // Cut only at a control, so no surrogate pair is parted; empty between adjacent controls.
    append_utf8(out, text.substr(done, i - done));
    done = i + 1;
    if (u < 0x20) {
      out += '^';
      // NUL gives '@', and 0x1B + 0x40 = 0x5B, '['.
      out += static_cast<char>(u + 0x40);
    } else if (u == 0x7F) {
      out += "^?";
    } else {
      out += code_notation(u);
    }
  }
  append_utf8(out, text.substr(done));
}

}  // namespace tintweave
