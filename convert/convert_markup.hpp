#pragma once

#include <string_view>

#include "console/console_writer.hpp"
#include "markup/markup_scan.hpp"
#include "render/rich_edit.hpp"
#include "text/wide_string.hpp"
#include "tree/conversion_stop.hpp"

namespace tintweave {

struct conversion_options {
  // Where to print the document tree (the root's dump), between the report
  // and the trace; none when null. It may be the report's writer or another.
  console_writer* tree_out = nullptr;
  // Where the rendering trace goes, when not after the report in `out`: the
  // browser page shows the two in panes of their own.
  console_writer* trace_out = nullptr;
  // The caller has written the report's input line (write_input_line).
  bool input_line_written = false;
  // Looked at by every stage; once it is requested, the conversion ends by
  // throwing conversion_stopped, the report and trace unfinished.
  const conversion_stop* stop = nullptr;
};

// The report's input line from the markup's UTF-8 form, where the caller
// holds that (the command line, the bytes it read), so that the markup is
// not encoded again: written, and true, where `out` takes UTF-8 as it
// stands; false, and nothing written, where it is to be given the text (a
// terminal, which is shown the controls), takes nothing, or the bytes are
// none. Then convert with input_line_written, and the bytes may go before
// the tree is grown.
bool write_input_line(console_writer& out, std::string_view markup_utf8);

// The OK command's work: print the input, parse it once, print the parse
// report, then render the tree into `target` with its trace (also when the
// parse failed). Returns the parse outcome for callers that judge it.
// The tree refers into `markup`, which is read in place, never copied: a
// caller that reads it again afterwards (the diagnostics) needs no copy of
// its own.
HHtmlParser::parse_info convert_markup(wide_view markup, rich_edit& target, console_writer& out,
                                       const conversion_options& options = {});

// The same, reporting to the process's standard output.
inline HHtmlParser::parse_info convert_markup(wide_view markup, rich_edit& target) {
  return convert_markup(markup, target, standard_console());
}

}  // namespace tintweave
