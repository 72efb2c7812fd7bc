// The core for the browser page: the markup goes in as UTF-16 units, the
// console report and every rendering come out as UTF-8, exactly as the
// command-line program writes them on Linux.

#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>

#include "clipboard/rich_copy.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "diagnose/diagnose_markup.hpp"
#include "diagnose/diagnostic.hpp"
#include "diagnose/run_table.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "text/utf.hpp"

namespace {

// Indexes of page_output; web/tintweave.js names the same numbers.
enum output_kind { report, trace, rtf, html_page, html_fragment, text, json, diagnostic, sample, output_count };

tintweave::wide_string input;
bool last_hit = false;
// The sample stays from the start; the others are those of the last conversion.
std::string outputs[output_count] = {{}, {}, {}, {}, {}, {}, {}, {}, tintweave::to_utf8(tintweave::sample_document)};

}  // namespace

extern "C" {

// A buffer for `units` UTF-16 units of markup, valid until the next call.
EMSCRIPTEN_KEEPALIVE char16_t* page_input(std::size_t units) {
  input.assign(units, u'\0');
  return input.data();
}

// Converts the markup in the input buffer. Returns the stop point (UTF-16
// units) when the text was not matched in full, else -1.
EMSCRIPTEN_KEEPALIVE long page_convert() {
  using namespace tintweave;
  for (int i = report; i < sample; ++i) std::string().swap(outputs[i]);
  string_console report_console;
  string_console trace_console;
  richtext::document doc;
  diagnose::run_recorder recorder(doc);
  const wide_string markup = std::move(input);
  input = wide_string();
  const auto info = convert_markup(markup, recorder, report_console, {nullptr, &trace_console});
  const diagnose::diagnosis found = diagnose::diagnose_markup(markup, info, {.text_sources = true});
  outputs[report] = std::move(report_console.text);
  outputs[trace] = std::move(trace_console.text);
  // Titled as the program titles a conversion of its standard input.
  outputs[rtf] = richtext::write_rtf(doc, {.title = "Tintweave"});
  outputs[html_page] = richtext::write_html(doc, {.title = "Tintweave"});
  outputs[html_fragment] = clipboard::html_fragment(doc);
  outputs[text] = richtext::write_text(doc, richtext::line_end::lf);
  // Named as the program names its standard input.
  constexpr std::string_view name = "<stdin>";
  outputs[json] = diagnose::write_run_table(
      {std::string(name), markup, info, &doc, &recorder.runs(), &found.text_sources, &found.diagnostics});
  if (!found.diagnostics.empty()) {
    outputs[diagnostic] = diagnose::format_diagnostics(markup, found.diagnostics, name, false);
  }
  last_hit = info.hit;
  return info.full ? -1 : static_cast<long>(info.stop);
}

// Whether the last conversion matched a leading part of the text: the
// report's "Parses OK:", else its "Error! Point:".
EMSCRIPTEN_KEEPALIVE int page_hit() { return last_hit ? 1 : 0; }

// How deep elements may nest in this build.
EMSCRIPTEN_KEEPALIVE int page_max_nesting_depth() { return HHtmlParser::max_nesting_depth; }

// Output `which` (see output_kind) as UTF-8 bytes, valid until the next conversion.
EMSCRIPTEN_KEEPALIVE const char* page_output(int which) { return outputs[which].data(); }
EMSCRIPTEN_KEEPALIVE std::size_t page_output_size(int which) { return outputs[which].size(); }

}  // extern "C"
