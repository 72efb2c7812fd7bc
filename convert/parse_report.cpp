#include "convert/parse_report.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/decimal_counter.hpp"
#include "console/line_buffer.hpp"

namespace tintweave {
namespace {

// What follows the index on a line of each match name: ": %-15s : '" with
// the name, which is ASCII.
std::array<line_piece, match_name_texts.size()> name_columns() {
  std::array<line_piece, match_name_texts.size()> columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string column = ": ";
    for (const char16_t c : match_name_texts[i]) column.push_back(static_cast<char>(c));
    column.resize(std::max<std::size_t>(column.size(), 2 + 15), ' ');
    column += " : '";
    columns[i] = line_piece(column);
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
  decimal_counter index;  // the entry's number
  // "%2d: %-15s : '%s'\n" for each entry, gathered: the deep inputs' reports
  // are millions of these lines. A writer that stops taking them (a page
  // keeping only the report's head) is told no more.
  line_buffer lines(out);
  constexpr std::string_view close = "'\n";
  // A line's index and column, at `p`, which has room for both copies.
  const auto head = [&](char* p, std::size_t i, match_name name) {
    if (i < 10) *p++ = ' ';
    return columns[static_cast<std::size_t>(name)].copy_to(index.copy_to(p));
  };
  constexpr std::size_t head_room = 1 + decimal_counter::copied + line_piece::capacity;
  // Lines in batches, the room for a batch taken in one step: a line whose
  // value is short, as nearly all are, is then written whole with no test
  // of the room. A longer value ends its batch and goes through wide().
  constexpr std::size_t batch_lines = 32;
  constexpr std::size_t short_value = 16;
  constexpr std::size_t short_line_room = head_room + most_utf8_per_unit * short_value + close.size();
  const bool gathered = lines.gathers_utf8();
  // The entries a stretch of both lists at a time, where they lie together.
  for (std::size_t i = 0; i < result.values.size() && lines.enabled();) {
    stop_if_requested(result.stop);
    const auto names = result.names.stretch_at(i);
    const auto values = result.values.stretch_at(i);
    const std::size_t count = std::min(names.size(), values.size());
    for (std::size_t k = 0; k < count && lines.enabled();) {
      const std::size_t batch_end = std::min(count, k + batch_lines);
      char* p = lines.room((batch_end - k) * short_line_room);
      for (; k < batch_end && gathered && values[k].size() <= short_value; ++k, ++i, index.increment()) {
        p = line_buffer::put_wide(head(p, i, names[k]), values[k]);
        p = std::copy(close.begin(), close.end(), p);
      }
      lines.commit(p);
      if (k < batch_end) {
        lines.commit(head(lines.room(head_room), i, names[k]));
        lines.wide(values[k]);
        lines.narrow(close);
        ++k;
        ++i;
        index.increment();
      }
    }
  }
  lines.flush();
  out << "stopped at : " << markup.substr(info.stop) << "\n\n";
}

}  // namespace tintweave
