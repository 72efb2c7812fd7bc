#include "cli/shown_name.hpp"

#include <cstdio>

#include "text/utf.hpp"

namespace tintweave::cli {
namespace {

// The length of the valid UTF-8 character at the start of `s`, 0 if none.
std::size_t sequence_length(std::string_view s, char32_t& c) {
  const utf8_sequence seq = read_utf8_sequence(s);
  c = seq.code_point;
  return seq.length;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool needs_quotes(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    char32_t c;
    const std::size_t n = sequence_length(name.substr(i), c);
    if (n == 0 || is_control(c)) return true;
    i += n;
  }
  return false;
}

}  // namespace

std::string shown_name(std::string_view name) {
  if (!needs_quotes(name)) return std::string(name);
  std::string out = "\"";
  for (std::size_t i = 0; i < name.size();) {
    char32_t c;
    std::size_t n = sequence_length(name.substr(i), c);
    char escape[8];
    if (n == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(name[i]));
      out += escape;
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
    } else if (c < 0x80 && is_control(c)) {
      std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(c));
      out += escape;
    } else if (is_control(c)) {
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
