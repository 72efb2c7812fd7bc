#include "convert/convert_markup.hpp"

#include "convert/parse_report.hpp"
#include "render/render_document.hpp"

namespace tintweave {

HHtmlParser::parse_info convert_markup(wide_view markup, rich_edit& target, console_writer& out,
                                       const conversion_options& options) {
  out << "input : " << markup << "\n";
  out.flush();
  parse_result result;
  result.record_matches = out.enabled();  // only the report reads them
  const HHtmlParser::parse_info info = HHtmlParser::parse(markup, result);
  if (out.enabled()) write_parse_report(out, markup, info, result);
  result.drop_matches();
  if (options.tree_out) result.builder.dump(*options.tree_out);
  console_writer& trace = options.trace_out ? *options.trace_out : out;
  render_document(result.builder, target, trace);
  out.flush();
  trace.flush();
  return info;
}

}  // namespace tintweave
