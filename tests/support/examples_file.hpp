#pragma once

// Files of examples: an introduction, then per case a heading line starting
// with "## ", the markup on one line, a line holding ".", and the expected
// output up to a line holding "~~~". Escapes in the markup and the output:
// \r carriage return, \n line feed, \t tab, \\ backslash, \u{HEX} any code point.

#include <cctype>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/read_file.hpp"
#include "text/utf.hpp"

namespace tintweave::testing {

// \r \n \t \\ and \u{HEX}, as the examples file writes them.
inline std::string unescape(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    const char c = line[++i];
    if (c == 'r') {
      out += '\r';
    } else if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'u' && i + 1 < line.size() && line[i + 1] == '{') {
      const auto close = line.find('}', i);
      const auto code = static_cast<char32_t>(std::stoul(line.substr(i + 2, close - i - 2), nullptr, 16));
      out += to_utf8(code <= 0xFFFF ? wide_string(1, static_cast<char16_t>(code))
                                    : wide_string{static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)),
                                                  static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF))});
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

struct example {
  std::string heading;
  std::string markup;    // UTF-8
  std::string expected;  // the console output, UTF-8
};

inline std::vector<example> load_examples(const std::string& path) {
  std::vector<example> examples;
  std::istringstream in(read_file(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) != 0) continue;
    example e{line.substr(3), {}, {}};
    std::getline(in, line);
    e.markup = unescape(line);
    std::getline(in, line);
    if (line != ".") throw std::runtime_error("missing '.' after the markup of: " + e.heading);
    while (std::getline(in, line) && line != "~~~") e.expected += unescape(line) + "\n";
    examples.push_back(e);
  }
  return examples;
}

// Names the example in test listings and failures.
inline void PrintTo(const example& e, std::ostream* out) { *out << e.heading; }

// A CTest name from a heading: its words joined by underscores.
inline std::string test_name(const std::string& heading) {
  std::string name;
  for (char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

}  // namespace tintweave::testing
