// The core for the browser page and the JavaScript package: the markup goes
// in as UTF-8 (or as UTF-16 units when it holds a lone surrogate, which
// UTF-8 cannot carry), the console report and every rendering come out as
// the text the command-line program writes on Linux, in UTF-16: a
// JavaScript string is UTF-16, and decoding megabytes of UTF-8 into one
// costs more than the conversion that wrote them. Each conversion builds
// only the outputs its caller asks for, and of the report, the trace and
// the fragment only the heads it asks for: a page previewing a long text
// shows no more.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "clipboard/rich_copy.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "diagnose/diagnose_markup.hpp"
#include "diagnose/diagnostic.hpp"
#include "diagnose/run_table.hpp"
#include "render/rich_edit.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "text/surrogates.hpp"
#include "text/utf.hpp"

namespace {

// Indexes of page_output, and bit numbers of page_convert's mask;
// web/tintweave.js names the same numbers. diagnostic is the caret text the
// program prints; diagnostic_json the same diagnostics as the run table
// lists them (empty when none were looked for), which the package turns
// into objects.
enum output_kind {
  report,
  trace,
  rtf,
  html_page,
  html_fragment,
  text,
  json,
  diagnostic,
  diagnostic_json,
  sample,
  output_count
};

using tintweave::wide_string;

// The UTF-16 of what the program writes as UTF-8: the same characters,
// each lone surrogate of a wide text as U+FFFD (see append_utf8). It keeps
// the head of at most `limit` units; once more comes it drops the rest and
// says it takes no more, so that the report and the trace stop being made.
class utf16_console final : public tintweave::console_writer {
 public:
  explicit utf16_console(std::size_t limit) : limit_(limit) {}

  void write_narrow(std::string_view bytes) override {
    if (more) return;
    // The report's and the trace's lines, gathered as UTF-8 (wide_is_utf8):
    // valid but for a NUL of the markup, which the strict decoder refuses.
    const std::size_t from = text.size();
    if (tintweave::decode_utf8(bytes, text)) {
      text.resize(from);
      text += tintweave::repair_utf8(bytes);
    }
    cut();
  }
  void write_wide(tintweave::wide_view units) override {
    if (more) return;
    // Of a long text (the markup echoed), one unit past the room is enough
    // to say that more follows and to pair the last one kept.
    const std::size_t room = limit_ - text.size();
    if (units.size() > room) units = units.substr(0, room + 1);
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
    cut();
  }
  bool enabled() const override { return !more; }
  bool wide_is_utf8() const override { return true; }

  wide_string text;
  // Whether the output went on past the head kept in `text`.
  bool more = false;

 private:
  void cut() {
    if (text.size() <= limit_) return;
    text.resize(tintweave::head_length(text, limit_));
    more = true;
  }

  std::size_t limit_;
};

// The document's head: what the renderer sends, but for text once the
// document holds more than `limit` units. The renderer appends each run
// and then formats it, so the head is what the whole document's would be,
// and the document longer than `limit` exactly when the whole one is.
class head_edit final : public tintweave::rich_edit {
 public:
  head_edit(tintweave::richtext::document& doc, std::size_t limit) : doc_(doc), limit_(limit) {}
  void set_default_format(const tintweave::char_format& format) override { doc_.set_default_format(format); }
  void set_text(tintweave::wide_view text) override { doc_.set_text(text); }
  void set_selection(tintweave::char_range range) override { doc_.set_selection(range); }
  void replace_selection(tintweave::wide_view text) override {
    if (doc_.length() <= limit_) doc_.replace_selection(text);
  }
  // Past the head the selection is empty, at the end, and this does nothing.
  void set_selection_format(const tintweave::char_format& format) override { doc_.set_selection_format(format); }

 private:
  tintweave::richtext::document& doc_;
  std::size_t limit_;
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
// Which outputs of the last conversion are heads with more after them.
bool more[output_count] = {};
// The sample stays from the start; the others are those of the last conversion.
wide_string outputs[output_count] = {{}, {}, {}, {}, {}, {}, {}, {}, {}, wide_string(tintweave::sample_document)};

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
// (1 << output_kind) are set in `wanted`; the others come out empty. Of
// the report and the trace it keeps at most the first `report_head` and
// `trace_head` units, and stops making them past that; the fragment is of
// the document's first `fragment_head` units of text (page_more tells
// which were cut). Returns the stop point (UTF-16 units) when the text was
// not matched in full, else -1.
EMSCRIPTEN_KEEPALIVE long page_convert(unsigned wanted, std::size_t report_head, std::size_t trace_head,
                                       std::size_t fragment_head) {
  using namespace tintweave;
  const auto asked = [wanted](output_kind kind) { return (wanted >> kind & 1u) != 0; };
  for (int i = report; i < sample; ++i) wide_string().swap(outputs[i]);
  std::fill(std::begin(more), std::end(more), false);
  utf16_console report_console(report_head);
  utf16_console trace_console(trace_head);
  null_console nothing;
  richtext::document doc;
  diagnose::run_recorder recorder(doc);
  const wide_string markup = std::move(input);
  input = wide_string();
  const bool needs_runs = asked(json);
  // The whole document only for the outputs written from it; the
  // fragment's head, or nothing, for the others.
  const bool whole = needs_runs || asked(rtf) || asked(html_page) || asked(text);
  head_edit head(doc, asked(html_fragment) ? fragment_head : 0);
  rich_edit& target = needs_runs ? static_cast<rich_edit&>(recorder) : whole ? static_cast<rich_edit&>(doc) : head;
  const auto info =
      convert_markup(markup, target, asked(report) ? static_cast<console_writer&>(report_console) : nothing,
                     {nullptr, asked(trace) ? static_cast<console_writer*>(&trace_console) : &nothing});
  outputs[report] = std::move(report_console.text);
  outputs[trace] = std::move(trace_console.text);
  more[report] = report_console.more;
  more[trace] = trace_console.more;
  // Titled as the program titles a conversion of its standard input.
  if (asked(rtf)) outputs[rtf] = utf16_of(richtext::write_rtf(doc, {.title = "Tintweave"}));
  if (asked(html_page)) outputs[html_page] = utf16_of(richtext::write_html(doc, {.title = "Tintweave"}));
  if (asked(html_fragment)) {
    outputs[html_fragment] = utf16_of(clipboard::html_fragment(doc, fragment_head));
    more[html_fragment] = fragment_head < doc.length();
  }
  if (asked(text)) outputs[text] = utf16_of(richtext::write_text(doc, richtext::line_end::lf));
  // Without lint, a text matched in full has no diagnostics: only the run
  // table then needs the markup read again.
  const bool diagnostics_asked = asked(diagnostic) || asked(diagnostic_json);
  if (needs_runs || (diagnostics_asked && !info.full)) {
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
    if (asked(diagnostic_json)) {
      outputs[diagnostic_json] = utf16_of(diagnose::write_diagnostics(markup, found.diagnostics));
    }
  }
  last_hit = info.hit;
  return info.full ? -1 : static_cast<long>(info.stop);
}

// Whether the last conversion matched a leading part of the text: the
// report's "Parses OK:", else its "Error! Point:".
EMSCRIPTEN_KEEPALIVE int page_hit() { return last_hit ? 1 : 0; }

// Whether output `which` of the last conversion is a head, cut short.
EMSCRIPTEN_KEEPALIVE int page_more(int which) { return more[which] ? 1 : 0; }

// How deep elements may nest: as in the programs, since the parser does not recurse.
EMSCRIPTEN_KEEPALIVE int page_max_nesting_depth() { return HHtmlParser::max_nesting_depth; }

// Output `which` (see output_kind) as UTF-16 units, valid until the next conversion.
EMSCRIPTEN_KEEPALIVE const char16_t* page_output(int which) { return outputs[which].data(); }
EMSCRIPTEN_KEEPALIVE std::size_t page_output_size(int which) { return outputs[which].size(); }

}  // extern "C"
