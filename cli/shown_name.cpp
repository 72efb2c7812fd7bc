/*
 * Checks first whether a name can stand as it is, and only if it cannot walks it again, one UTF-8
 * sequence at a time, to build the quoted form.
 */
#include "cli/shown_name.hpp"

#include <cstdio>

#include "text/utf.hpp"
#include "text/visible_text.hpp"

namespace tintweave::cli {
namespace {

bool needs_quotes(std::string_view name) {
  if (name.empty()) return true;  // as "", not as nothing at all
  for (std::size_t i = 0; i < name.size();) {
    const utf8_sequence seq = read_utf8_sequence(name.substr(i));
    if (seq.length == 0 || is_hidden_in_messages(seq.code_point)) return true;
    i += seq.length;
  }
  return false;
}

}  // namespace

std::string shown_name(std::string_view name) {
  if (!needs_quotes(name)) return std::string(name);
  std::string out = "\"";
  for (std::size_t i = 0; i < name.size();) {
    const utf8_sequence seq = read_utf8_sequence(name.substr(i));
    const char32_t c = seq.code_point;
    std::size_t n = seq.length;
    char escape[12];
    if (n == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(name[i]));
      out += escape;
      // A length of 0 marks a byte that starts no valid sequence. Stepping one byte past it keeps
      // the loop moving and lets decoding pick up again at the very next byte.
      n = 1;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80 && is_control_character(c)) {
      // Three octal digits even for small values, so that a digit following in the name stays
      // apart from the escape: ESC and then 1 gives \0331.
      std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(c));
      out += escape;
    } else if (is_hidden_in_messages(c)) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(name.substr(i, n));
    }
    i += n;
  }
  out += '"';
  return out;
}

}  // namespace tintweave::cli
