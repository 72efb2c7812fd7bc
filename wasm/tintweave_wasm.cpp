// The core for the browser page and the JavaScript package: the markup goes
// in as UTF-8 (or as UTF-16 units when it holds a lone surrogate, which
// UTF-8 cannot carry), the console report and every rendering come out as
// the text the command-line program writes on Linux, in UTF-16: a
// JavaScript string is UTF-16, and decoding megabytes of UTF-8 into one
// costs more than the conversion that wrote them. Each conversion builds
// only the outputs its caller asks for.

#include <emscripten/emscripten.h>

#include <algorithm>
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
#include "text/surrogates.hpp"
#include "text/utf.hpp"

namespace {

// Indexes of page_output, and bit numbers of page_convert's mask;
// web/tintweave.js names the same numbers.
enum output_kind { report, trace, rtf, html_page, html_fragment, text, json, diagnostic, sample, output_count };

using tintweave::wide_string;

// The UTF-16 of what the program writes as UTF-8: the same characters,
// each lone surrogate of a wide text as U+FFFD (see append_utf8).
class utf16_console final : public tintweave::console_writer {
 public:
  void write_narrow(std::string_view bytes) override {
    // The program's own text, ASCII as a rule; other bytes read as a reader of its UTF-8 would.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      text.append(bytes.begin(), bytes.end());
    } else {
      text += tintweave::repair_utf8(bytes);
    }
  }
  void write_wide(tintweave::wide_view units) override {
    const std::size_t from = text.size();
    text += units;
    for (std::size_t i = from; i < text.size(); ++i) {
      if (!tintweave::is_surrogate(text[i])) continue;
      if (tintweave::is_high_surrogate(text[i]) && i + 1 < text.size() && tintweave::is_low_surrogate(text[i + 1])) {
        ++i;
      } else {
        text[i] = 0xFFFD;
      }
    }
  }

  wide_string text;
};

// A writer's UTF-8, which is valid, as UTF-16.
wide_string utf16_of(std::string_view utf8) {
  wide_string out;
  out.reserve(utf8.size());
  if (tintweave::decode_utf8(utf8, out)) return tintweave::repair_utf8(utf8);
  return out;
}

wide_string input;
std::string input_utf8;
bool last_hit = false;
// The sample stays from the start; the others are those of the last conversion.
wide_string outputs[output_count] = {{}, {}, {}, {}, {}, {}, {}, {}, wide_string(tintweave::sample_document)};

}  // namespace

extern "C" {

// A buffer for `units` UTF-16 units of markup, valid until the next call.
EMSCRIPTEN_KEEPALIVE char16_t* page_input(std::size_t units) {
  input.assign(units, u'\0');
  return input.data();
}

// A buffer for up to `bytes` bytes of UTF-8 markup, which the caller fills
// in one copy (TextEncoder.encodeInto) and then hands over with
// page_input_utf8_done.
EMSCRIPTEN_KEEPALIVE char* page_input_utf8(std::size_t bytes) {
  input_utf8.assign(bytes, '\0');
  return input_utf8.data();
}

// Takes the first `length` bytes of the UTF-8 buffer as the markup. Returns
// 0, or -1 when they are not valid UTF-8 (the input is then empty).
EMSCRIPTEN_KEEPALIVE int page_input_utf8_done(std::size_t length) {
  input.clear();
  input.reserve(length);
  const bool valid = !tintweave::decode_utf8(std::string_view(input_utf8).substr(0, length), input);
  std::string().swap(input_utf8);
  if (!valid) input.clear();
  return valid ? 0 : -1;
}

// Converts the markup in the input buffer, building the outputs whose bits
// (1 << output_kind) are set in `wanted`; the others come out empty.
// Returns the stop point (UTF-16 units) when the text was not matched in
// full, else -1.
EMSCRIPTEN_KEEPALIVE long page_convert(unsigned wanted) {
  using namespace tintweave;
  const auto asked = [wanted](output_kind kind) { return (wanted >> kind & 1u) != 0; };
  for (int i = report; i < sample; ++i) wide_string().swap(outputs[i]);
  utf16_console report_console;
  utf16_console trace_console;
  null_console nothing;
  richtext::document doc;
  diagnose::run_recorder recorder(doc);
  const wide_string markup = std::move(input);
  input = wide_string();
  const bool needs_runs = asked(json);
  const auto info = convert_markup(markup, needs_runs ? static_cast<rich_edit&>(recorder) : doc,
                                   asked(report) ? static_cast<console_writer&>(report_console) : nothing,
                                   {nullptr, asked(trace) ? static_cast<console_writer*>(&trace_console) : &nothing});
  outputs[report] = std::move(report_console.text);
  outputs[trace] = std::move(trace_console.text);
  // Titled as the program titles a conversion of its standard input.
  if (asked(rtf)) outputs[rtf] = utf16_of(richtext::write_rtf(doc, {.title = "Tintweave"}));
  if (asked(html_page)) outputs[html_page] = utf16_of(richtext::write_html(doc, {.title = "Tintweave"}));
  if (asked(html_fragment)) outputs[html_fragment] = utf16_of(clipboard::html_fragment(doc));
  if (asked(text)) outputs[text] = utf16_of(richtext::write_text(doc, richtext::line_end::lf));
  if (asked(json) || asked(diagnostic)) {
    const diagnose::diagnosis found = diagnose::diagnose_markup(markup, info, {.text_sources = needs_runs});
    // Named as the program names its standard input.
    constexpr std::string_view name = "<stdin>";
    if (needs_runs) {
      outputs[json] = utf16_of(diagnose::write_run_table(
          {std::string(name), markup, info, &doc, &recorder.runs(), &found.text_sources, &found.diagnostics}));
    }
    if (asked(diagnostic) && !found.diagnostics.empty()) {
      outputs[diagnostic] = utf16_of(diagnose::format_diagnostics(markup, found.diagnostics, name, false));
    }
  }
  last_hit = info.hit;
  return info.full ? -1 : static_cast<long>(info.stop);
}

// Whether the last conversion matched a leading part of the text: the
// report's "Parses OK:", else its "Error! Point:".
EMSCRIPTEN_KEEPALIVE int page_hit() { return last_hit ? 1 : 0; }

// How deep elements may nest in this build.
EMSCRIPTEN_KEEPALIVE int page_max_nesting_depth() { return HHtmlParser::max_nesting_depth; }

// Output `which` (see output_kind) as UTF-16 units, valid until the next conversion.
EMSCRIPTEN_KEEPALIVE const char16_t* page_output(int which) { return outputs[which].data(); }
EMSCRIPTEN_KEEPALIVE std::size_t page_output_size(int which) { return outputs[which].size(); }

}  // extern "C"
