#include "convert/parse_report.hpp"

#include <string>

namespace tintweave {
namespace {

// "%2d: %-15s : '%s'\n": index right-aligned in two columns, name padded to 15.
void write_entry(console_writer& out, std::size_t index, wide_view name, wide_view value) {
  if (index < 10) out << " ";
  out << static_cast<std::int64_t>(index) << ": " << name;
  if (name.size() < 15) out << std::string_view("               ", 15 - name.size());
  out << " : '" << value << "'\n";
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
  for (std::size_t i = 0; i < result.values.size(); ++i) {
    write_entry(out, i, result.names[i], result.values[i]);
  }
  out << "stopped at : " << markup.substr(info.stop) << "\n\n";
}

}  // namespace tintweave
