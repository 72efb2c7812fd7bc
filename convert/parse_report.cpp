#include "convert/parse_report.hpp"

#include <array>
#include <charconv>
#include <string>

namespace tintweave {
namespace {

// What follows the index on a line of each match name: ": %-15s : '" with
// the name, which is ASCII, so each line is one narrow write, the value
// and its closing quote.
std::array<std::string, match_name_texts.size()> name_columns() {
  std::array<std::string, match_name_texts.size()> columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string& column = columns[i];
    column = ": ";
    for (const char16_t c : match_name_texts[i]) column.push_back(static_cast<char>(c));
    column.resize(std::max<std::size_t>(column.size(), 2 + 15), ' ');
    column += " : '";
  }
  return columns;
}

}  // namespace

void write_parse_report(console_writer& out, wide_view markup, const HHtmlParser::parse_info& info,
                        const parse_result& result) {
  if (info.hit) {
    out << "Parses OK:\n\n";
  } else {
    out << "Error! Point: " << static_cast<std::int64_t>(info.stop) << "\n\n";
  }
  out << "num of parsed strings : " << static_cast<std::int64_t>(result.values.size()) << "\n";
  const auto columns = name_columns();
  char line[64];
  for (std::size_t i = 0; i < result.values.size(); ++i) {
    // "%2d: %-15s : '%s'\n"
    char* p = line;
    if (i < 10) *p++ = ' ';
    p = std::to_chars(p, line + 24, i).ptr;
    const std::string& column = columns[static_cast<std::size_t>(result.names.code(i))];
    p = std::copy(column.begin(), column.end(), p);
    out << std::string_view(line, static_cast<std::size_t>(p - line)) << result.values[i] << "'\n";
  }
  out << "stopped at : " << markup.substr(info.stop) << "\n\n";
}

}  // namespace tintweave
