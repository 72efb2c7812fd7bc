/*
 * Joins the C interface to the core: wraps the caller's report callback in a writer, runs the
 * conversion into the given target and copies the parse result into the outcome.
 */
#include "api/conversion.hpp"

#include "api/report_writer.hpp"
#include "convert/convert_markup.hpp"

namespace tintweave::api {
void run_conversion(wide_view markup, rich_edit& target, tw_write_fn report, void* report_context, tw_outcome* outcome,
                    std::string_view markup_utf8) {
  report_writer out(report, report_context);
  // Must precede convert_markup, which is told whether the line is already out.
  const bool input_line_written = write_input_line(out, markup_utf8);
  const HHtmlParser::parse_info info = convert_markup(markup, target, out, {.input_line_written = input_line_written});
  if (outcome) {
    outcome->stop = info.stop;
    outcome->length = info.length;
    outcome->hit = info.hit ? 1 : 0;
    outcome->full = info.full ? 1 : 0;
  }
}

wide_string to_wide(const std::uint16_t* units, std::size_t length) {
  wide_string text(length, u'\0');
  // Surrogates are copied unpaired or not; with length 0, units is not read and may be null.
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(units[i]);
  return text;
}

void reset(tw_outcome* outcome) {
  if (outcome) *outcome = tw_outcome{0, -1, 0, 0, 0};
}

}  // namespace tintweave::api
