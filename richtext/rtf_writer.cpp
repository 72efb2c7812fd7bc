#include "richtext/rtf_writer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "richtext/rtf_header.hpp"
#include "richtext/rtf_output.hpp"
#include "richtext/scripts.hpp"

namespace tintweave::richtext {
namespace {

using detail::english;
using detail::has_color;
using detail::japanese_language;
using detail::rtf_output;
using detail::rtf_tables;

// RTF sizes are in half-points, a format's height in twips (1/20 point).
long half_points(const char_format& f) { return std::max<long>(1, (f.yHeight + 5) / 10); }

// At least the size of the body that write_rtf writes for `runs`: a plain
// character takes one byte, any other unit at most 12 (\u-32768\'3f, or a
// control word and the space a plain character after it needs), and each
// piece of one format and script at most 80 bytes of control words. Reserving it once keeps the
// output from growing by doubling, which would hold it twice at the peak.
std::size_t body_size_bound(wide_view text, const std::vector<format_run>& runs) {
  std::size_t bytes = 0;
  std::size_t pieces = runs.size();
  bool japanese = false;
  for (const char16_t c : text) {
    bytes += (c >= 0x20 && c < 0x7F) ? 1 : 12;
    if (detail::is_japanese(c) != japanese) {
      japanese = !japanese;
      ++pieces;
    }
  }
  return bytes + 80 * pieces;
}

// The runs, each switching what differs from the run before, and the end of
// the document. `font_keys` is the font table as the header wrote it.
void write_rtf_body(wide_view text, const rtf_options& options, rtf_tables& tables,
                    const std::vector<wide_string>& font_keys, rtf_output& rtf) {
  detail::font_table& fonts = tables.fonts;
  detail::numbered_table<colorref>& colors = tables.colors;

  // The state \plain leaves: font 0, 12 points, automatic colour, no
  // effects, the default language.
  long font = 0;
  long size = 24;
  long color = 0;
  long language = english;
  std::uint32_t effects = 0;
  colorref last_color = colors.values().empty() ? 0 : colors.values().front();
  long last_color_number = 1;
  const auto toggle = [&](std::uint32_t wanted, std::uint32_t bit, std::string_view on, std::string_view off) {
    if ((wanted & bit) != (effects & bit)) rtf.control(wanted & bit ? on : off);
  };
  // A run's font follows its script unless the format names a face; the
  // size, colour and effects hold for the whole run.
  std::array<long, 2> run_fonts{};  // the run's font outside Japanese and in it
  const auto set_script = [&](bool japanese) {
    if (const long want = run_fonts[japanese]; want != font) {
      rtf.control("\\f", font = want);
      const char16_t charset = font_keys[static_cast<std::size_t>(font)].back();
      rtf.set_windows_1252(charset == detail::ansi_charset || charset == default_charset);
    }
    if (const long want = japanese ? japanese_language : english; want != language) {
      language = want;
      rtf.control(japanese ? "\\lang1041" : "\\lang1033");
    }
  };
  const auto set_format = [&](const char_format& f) {
    if (const long want = half_points(f); want != size) rtf.control("\\fs", size = want);
    // Neighbouring runs mostly share a colour: look it up only when it changes.
    if (has_color(f) && f.crTextColor != last_color) {
      last_color = f.crTextColor;
      last_color_number = static_cast<long>(colors.number(last_color)) + 1;
    }
    const long want_color = has_color(f) ? last_color_number : 0;
    if (want_color != color) rtf.control("\\cf", color = want_color);
    toggle(f.dwEffects, cfe_bold, "\\b", "\\b0");
    toggle(f.dwEffects, cfe_italic, "\\i", "\\i0");
    toggle(f.dwEffects, cfe_underline, "\\ul", "\\ulnone");
    toggle(f.dwEffects, cfe_strikeout, "\\strike", "\\strike0");
    effects = f.dwEffects;
  };
  for (const format_run& r : tables.runs) {
    const wide_view run = text.substr(r.start, r.length);
    // A run that begins with a lone low surrogate begins outside Japanese.
    bool japanese = !detail::is_low_surrogate(run[0]) && detail::is_japanese(run[0]);
    run_fonts = {fonts.number(r.format, false), fonts.number(r.format, true)};
    set_script(japanese);
    set_format(r.format);
    // Each piece ends where the other script begins.
    for (std::size_t i = rtf.script_piece(run, 0, japanese); i < run.size(); i = rtf.script_piece(run, i, japanese)) {
      japanese = !japanese;
      set_script(japanese);
    }
  }
  // The end of the document: readers take the last \par for the paragraph
  // mark every document ends with, as the control writes it, so the breaks
  // before it are all read back, and an empty document still has its one
  // paragraph. A paste takes every \par for a break: a copy goes without.
  rtf.raw(options.end_par ? "\\par\n}\n" : "}\n");
}

void write_rtf_through(const document& doc, const rtf_options& options, rtf_tables& tables, rtf_output& rtf) {
  const std::vector<wide_string> font_keys = detail::write_rtf_header(options, tables, rtf);
  write_rtf_body(doc.text(), options, tables, font_keys, rtf);
  rtf.pass_on();
}

}  // namespace

std::string write_rtf(const document& doc, const rtf_options& options) {
  rtf_tables tables(doc);
  std::string out;
  out.reserve(4096 + 12 * (options.title.size() + options.generator.size()) + 64 * tables.colors.values().size() +
              body_size_bound(doc.text(), tables.runs));
  const byte_sink append = [&out](std::string_view piece) { out += piece; };
  rtf_output rtf(append);
  write_rtf_through(doc, options, tables, rtf);
  return out;
}

void write_rtf(const document& doc, const rtf_options& options, const byte_sink& sink) {
  rtf_tables tables(doc);
  rtf_output rtf(sink);
  write_rtf_through(doc, options, tables, rtf);
}

}  // namespace tintweave::richtext
