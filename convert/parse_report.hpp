#pragma once

#include "console/console_writer.hpp"
#include "markup/html_parser.hpp"
#include "markup/parse_result.hpp"

namespace tintweave {

// The report after the parse: the outcome line and an empty line, the count,
// one "%2d: %-15s : '%s'" line per recorded match, and the stop line.
// Throws conversion_stopped, the report unfinished, once result.stop is
// requested.
void write_parse_report(console_writer& out, wide_view markup, const HHtmlParser::parse_info& info,
                        const parse_result& result);

}  // namespace tintweave
