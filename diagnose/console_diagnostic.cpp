/*
 * Scans the markup anew and, where the scan finds a fault, writes the explanation of the stop as
 * uncoloured diagnostics and flushes them.
 */
#include "diagnose/console_diagnostic.hpp"

#include "diagnose/diagnostic.hpp"
#include "diagnose/stop_explanation.hpp"

namespace tintweave::diagnose {

void write_stop_diagnostic(console_writer& out, wide_view markup, std::string_view input_name) {
  const scan_result scan = scan_markup(markup);
  if (!scan.fault) return;
  out << format_diagnostics(markup, explain_stop(markup, scan.stop, scan), input_name, false);
  out.flush();
}

}  // namespace tintweave::diagnose
