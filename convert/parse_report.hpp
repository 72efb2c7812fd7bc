#pragma once

#include "console/console_writer.hpp"
#include "markup/markup_scan.hpp"
#include "markup/parse_result.hpp"

namespace tintweave {

// The report after the parse: the outcome line and an empty line, the count,
// one "%2d: %-15s : '%s'" line per recorded match, and the stop line.
// Throws conversion_stopped, the report unfinished, once result.stop is
// requested.
void write_parse_report(console_writer& out, wide_view markup, const HHtmlParser::parse_info& info,
                        const parse_result& result);

class line_buffer;

namespace detail {

// The report's match lines, "%2d: %-15s : '%s'" each, one per entry of the
// record, gathered in `lines`: its bulk on the deep inputs, millions of
// lines. write_match_lines is the fast form; write_match_lines_plainly,
// a line at a time, is the plain form it is held to byte for byte
// (tests/convert/match_lines_test.cpp).
void write_match_lines(line_buffer& lines, const parse_result& result);
void write_match_lines_plainly(line_buffer& lines, const parse_result& result);

}  // namespace detail
}  // namespace tintweave
