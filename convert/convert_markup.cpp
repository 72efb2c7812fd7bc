#include "convert/convert_markup.hpp"

#include "convert/parse_report.hpp"
#include "markup/markup_scan.hpp"
#include "markup/tree_actions.hpp"
#include "render/render_document.hpp"

namespace tintweave {

namespace {
constexpr std::string_view input_label = "input : ";
}  // namespace

bool write_input_line(console_writer& out, std::string_view markup_utf8) {
  // Nothing to gain for no bytes, or for a writer that takes nothing.
  if (markup_utf8.empty() || !out.enabled() || !out.wide_is_utf8()) return false;
  out << input_label << markup_utf8 << "\n";
  out.flush();
  return true;
}

HHtmlParser::parse_info convert_markup(wide_view markup, rich_edit& target, console_writer& out,
                                       const conversion_options& options) {
  if (!options.input_line_written) {
    out << input_label << markup << "\n";
    out.flush();
  }
  parse_result result;
  // Only the report reads the record. With one, the tree is grown from the
  // record once the report is written, which frees the record as it goes:
  // the whole record and the whole tree are never held together.
  const bool reporting = out.enabled();
  result.record_matches = reporting;
  result.stop = options.stop;
  const HHtmlParser::parse_info info = read_markup(markup, result);
  if (reporting) {
    write_parse_report(out, markup, info, result);
    build_tree_from_record(result);
  }
  if (options.tree_out) result.builder.dump(*options.tree_out);
  console_writer& trace = options.trace_out ? *options.trace_out : out;
  render_document(result.builder, target, trace, options.stop);
  out.flush();
  trace.flush();
  return info;
}

}  // namespace tintweave
