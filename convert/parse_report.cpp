#include "convert/parse_report.hpp"

#include <algorithm>
#include <array>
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

// Copies `text` to `to` as long as it is printable ASCII, which the console
// writes as it stands, so that most lines go out whole in one write; false
// at the first other unit: such text goes to the console as wide text, which
// it converts and, on a terminal, makes controls visible in.
bool copy_printable_ascii(wide_view text, char* to) {
  for (const char16_t c : text) {
    if (c < 0x20 || c >= 0x7F) return false;
    *to++ = static_cast<char>(c);
  }
  return true;
}

// Adds one to the decimal number in `digits`.
void count_up(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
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
  std::string index = "0";  // the entry's number, counted up in decimal as the lines go
  std::string line;         // one buffer for every entry: "%2d: %-15s : '%s'\n"
  for (std::size_t i = 0; i < result.values.size(); ++i, count_up(index)) {
    const std::string& column = columns[static_cast<std::size_t>(result.names.code(i))];
    const wide_view value = result.values[i];
    // Written in place through a pointer: the deep inputs' reports are
    // millions of these lines. The buffer only grows, so it is seldom zeroed.
    line.resize(std::max(line.size(), 1 + index.size() + column.size() + value.size() + 2));
    char* p = line.data();
    if (i < 10) *p++ = ' ';
    p = std::copy(index.begin(), index.end(), p);
    p = std::copy(column.begin(), column.end(), p);
    if (copy_printable_ascii(value, p)) {
      p += value.size();
      *p++ = '\'';
      *p++ = '\n';
      out << std::string_view(line.data(), static_cast<std::size_t>(p - line.data()));
    } else {
      out << std::string_view(line.data(), static_cast<std::size_t>(p - line.data())) << value << "'\n";
    }
  }
  out << "stopped at : " << markup.substr(info.stop) << "\n\n";
}

}  // namespace tintweave
