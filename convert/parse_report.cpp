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

// Writes match lines: the index, the name's column, the value and the
// closing quote. The index is the next line's; each line steps it up.
class match_line_writer {
 public:
  static constexpr std::string_view close = "'\n";
  // An index and a column.
  static constexpr std::size_t head_room = 1 + decimal_counter::copied + line_piece::capacity;

  explicit match_line_writer(line_buffer& lines) : lines_(lines) {}

  // A line's index and column, at `p`, which has room for both copies.
  char* head(char* p, std::size_t i, match_name name) {
    if (i < 10) *p++ = ' ';
    return columns_[static_cast<std::size_t>(name)].copy_to(index_.copy_to(p));
  }
  // A line whose value is at most short_value units, written whole at `p`,
  // which has room for it (short_line_room); returns the end.
  char* short_line(char* p, std::size_t i, match_name name, wide_view value) {
    p = line_buffer::put_wide(head(p, i, name), value);
    index_.increment();
    return std::copy(close.begin(), close.end(), p);
  }
  // Any line, through the buffer's own calls.
  void line(std::size_t i, match_name name, wide_view value) {
    lines_.commit(head(lines_.room(head_room), i, name));
    lines_.wide(value);
    lines_.narrow(close);
    index_.increment();
  }

 private:
  line_buffer& lines_;
  const std::array<line_piece, match_name_texts.size()> columns_ = name_columns();
  decimal_counter index_;
};

}  // namespace

namespace detail {

void write_match_lines_plainly(line_buffer& lines, const parse_result& result) {
  match_line_writer writer(lines);
  for (std::size_t i = 0; i < result.values.size() && lines.enabled(); ++i) {
    if (i % 4096 == 0) stop_if_requested(result.stop);
    writer.line(i, result.names.code(i), result.values[i]);
  }
}

// Lines in batches of 32, the room for a batch taken in one step: a line
// whose value is short (16 units or fewer), as nearly all are, is then
// written whole through one pointer, with no test of the room, of whether
// the value is gathered, or of whether the writer still takes lines (asked
// once a batch: a writer that stops is handed at most 31 lines more, which
// it drops as it drops the rest). A longer value ends its batch and goes as
// in the plain form. Measured when it was made (callgrind, whole process,
// tintweave with the report, the 1 MB corpora, bench/compare.py): deep 90.4
// -> 86.6 M instructions per MB (4 %), mixed 57.9 -> 57.1, flat unchanged.
void write_match_lines(line_buffer& lines, const parse_result& result) {
  if (!lines.gathers_utf8()) return write_match_lines_plainly(lines, result);
  constexpr std::size_t batch_lines = 32;
  constexpr std::size_t short_value = 16;
  constexpr std::size_t short_line_room =
      match_line_writer::head_room + most_utf8_per_unit * short_value + match_line_writer::close.size();
  match_line_writer writer(lines);
  // The entries a stretch of both lists at a time, where they lie together.
  for (std::size_t i = 0; i < result.values.size() && lines.enabled();) {
    stop_if_requested(result.stop);
    const auto names = result.names.stretch_at(i);
    const auto values = result.values.stretch_at(i);
    const std::size_t count = std::min(names.size(), values.size());
    for (std::size_t k = 0; k < count && lines.enabled();) {
      const std::size_t batch_end = std::min(count, k + batch_lines);
      char* p = lines.room((batch_end - k) * short_line_room);
      for (; k < batch_end && values[k].size() <= short_value; ++k, ++i)
        p = writer.short_line(p, i, names[k], values[k]);
      lines.commit(p);
      if (k < batch_end) {
        writer.line(i, names[k], values[k]);
        ++k;
        ++i;
      }
    }
  }
}

}  // namespace detail

void write_parse_report(console_writer& out, wide_view markup, const HHtmlParser::parse_info& info,
                        const parse_result& result) {
  if (info.hit) {
    out << "Parses OK:\n\n";
  } else {
    out << "Error! Point: " << static_cast<std::int64_t>(info.stop) << "\n\n";
  }
  out << "num of parsed strings : " << static_cast<std::int64_t>(result.values.size()) << "\n";
  line_buffer lines(out);
  detail::write_match_lines(lines, result);
  lines.flush();
  out << "stopped at : " << markup.substr(info.stop) << "\n\n";
}

}  // namespace tintweave
