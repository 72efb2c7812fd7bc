/*
 * Records where rendering puts its text and writes the result as JSON. run_recorder stands between
 * the renderer and the document, forwards each call and logs the range each insertion filled.
 * write_run_table later reads text and formats back from the document through those ranges, so the
 * document must not change in between. The JSON is built by appending strings, with free text
 * going through append_escaped.
 */
#include "diagnose/run_table.hpp"

#include <algorithm>
#include <cstdio>

#include "diagnose/source_location.hpp"
#include "text/surrogates.hpp"
#include "text/utf.hpp"

namespace tintweave::diagnose {
namespace {

// Expects valid UTF-8 and adds the surrounding quotation marks itself.
void append_escaped(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, bytes of multi-byte characters would be negative where char is signed,
        // and would be escaped as controls instead of copied.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string location_fields(const source_location& at) {
  return "\"line\": " + std::to_string(at.line) + ", \"column\": " + std::to_string(at.column);
}

std::string colour_of(colorref c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", red_of(c), green_of(c), blue_of(c));
  return buffer;
}

const char* flag(const char_format& f, std::uint32_t effect) { return (f.dwEffects & effect) ? "true" : "false"; }

// Where two insertions of one format part a surrogate pair, the document
// holds them as one run and every writer writes the character whole: the run
// table gives it to the insertion of its high half, and takes the low half
// from the next. Halves in runs of two formats stay apart, each U+FFFD.
wide_view written_text(const richtext::document& doc, const inserted_run& run) {
  const wide_view all = doc.text();
  std::size_t start = run.start;
  std::size_t end = run.start + run.length;
  if (run.length == 0) return {};
  // Reads all[high + 1], so both calls below first make sure that this unit exists.
  const auto one_run = [&](std::size_t high) {
    return is_high_surrogate(all[high]) && is_low_surrogate(all[high + 1]) &&
           richtext::same_format(doc.format_at(high), doc.format_at(high + 1));
  };
  // A pair at 4 and 5 inserted as runs {4, 1} and {5, 1} in one format: the first run's end grows
  // from 5 to 6 and it takes both halves; the second run's start moves to 6, its end, and its text
  // is empty.
  if (start > 0 && one_run(start - 1)) ++start;
  if (end < all.size() && one_run(end - 1)) ++end;
  return all.substr(start, std::max(start, end) - start);
}

// Leaves the JSON object open, so that write_run_table can add "source" before the closing brace.
void append_run(std::string& out, const richtext::document& doc, const inserted_run& run) {
  wide_string text(written_text(doc, run));
  for (char16_t& c : text) {
    if (c == u'\r') c = u'\n';  // the document's one line-break unit
  }
  out += "{\"text\": ";
  append_escaped(out, to_utf8(text));
  // An empty run has no character to take a format from, and its start may be the end of the
  // document.
  if (run.length > 0) {
    const char_format& f = doc.format_at(run.start);
    out += std::string(", \"bold\": ") + flag(f, cfe_bold) + ", \"italic\": " + flag(f, cfe_italic) +
           ", \"underline\": " + flag(f, cfe_underline) + ", \"strike\": " + flag(f, cfe_strikeout) +
           ", \"color\": \"" + colour_of(f.crTextColor) + "\"";
  }
}

}  // namespace

void run_recorder::set_text(wide_view text) {
  // The recorded positions refer to the text being replaced.
  runs_.clear();
  doc_.set_text(text);
}

void run_recorder::replace_selection(wide_view text) {
  const std::size_t before = doc_.length();
  // Read before the insertion, which may move the selection. The length is the document's growth,
  // counted in its own units, and equals the inserted length as long as the selection was empty.
  const std::size_t start = static_cast<std::size_t>(doc_.selection().cpMin);
  doc_.replace_selection(text);
  runs_.push_back({start, doc_.length() - before});
}

std::string write_run_table(const run_table& t) {
  // The cursor moves forward only, so the sources must come in increasing order of offset.
  location_cursor cursor(t.markup);
  std::string out = "{\"input\": ";
  append_escaped(out, to_utf8(repair_utf8(t.input_name)));  // a path may be any bytes
  // Clamped because substr throws past the end; the "offset" field still shows the stop as it was
  // given.
  const std::size_t stop = t.info.stop < t.markup.size() ? t.info.stop : t.markup.size();
  out += std::string(", \"full\": ") + (t.info.full ? "true" : "false") +
         ",\n \"stop\": {\"offset\": " + std::to_string(t.info.stop) + ", " + location_fields(locate(t.markup, stop)) +
         "}, \"unmatched\": " + std::to_string(count_characters(t.markup.substr(stop))) + ",\n \"runs\": [";

  // With differing counts run i and source i would not belong together, so no run gets a source.
  const bool with_sources = t.sources && t.sources->size() == t.runs->size();
  for (std::size_t i = 0; i < t.runs->size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    append_run(out, *t.doc, (*t.runs)[i]);
    if (with_sources) {
      const span& s = (*t.sources)[i];
      out += ", \"source\": {\"offset\": " + std::to_string(s.offset) + ", \"length\": " + std::to_string(s.length) +
             ", " + location_fields(cursor.locate(s.offset)) + "}";
    }
    out += "}";
  }
  out += "],\n \"diagnostics\": ";
  // Missing diagnostics give an empty array, so the key is present either way.
  out += write_diagnostics(t.markup, t.diagnostics ? *t.diagnostics : std::vector<diagnostic>());
  out += "}\n";
  return out;
}

std::string write_diagnostics(wide_view markup, const std::vector<diagnostic>& list) {
  std::string out = "[";
  // Entry i of the result is paired with diagnostic i.
  const std::vector<source_location> where = locate_all(markup, list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const diagnostic& d = list[i];
    out += i == 0 ? "\n  " : ",\n  ";
    out += std::string("{\"severity\": \"") + severity_name(d.level) + "\", \"offset\": " + std::to_string(d.offset) +
           ", " + location_fields(where[i]) + ", \"message\": ";
    append_escaped(out, d.message);
    out += "}";
  }
  out += "]";
  return out;
}

}  // namespace tintweave::diagnose
