#include "richtext/rtf_writer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "richtext/rtf_header.hpp"
#include "richtext/rtf_output.hpp"
#include "richtext/scripts.hpp"

namespace tintweave::richtext {
namespace {

using detail::english;
using detail::japanese_language;
using detail::rtf_output;
using detail::rtf_tables;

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

// The language of text outside Japanese and in it.
constexpr std::string_view language_words[2] = {"\\lang1033", "\\lang1041"};

// Whether a font of the table (its key ends with its charset) takes
// Windows-1252 fallback bytes.
bool takes_windows_1252(const wide_string& font_key) {
  const char16_t charset = font_key.back();
  return charset == detail::ansi_charset || charset == default_charset;
}

// The runs, each switching what differs from the run before, and the end of
// the document. `font_keys` is the font table as the header wrote it.
void write_rtf_body(wide_view text, const rtf_options& options, const rtf_tables& tables,
                    const std::vector<wide_string>& font_keys, rtf_output& rtf) {
  // The state \plain leaves: font 0, 12 points, automatic colour, no
  // effects, the default language.
  long font = 0;
  long size = 24;
  long color = 0;
  long language = english;
  std::uint32_t effects = 0;
  const auto toggle = [&](std::uint32_t wanted, std::uint32_t bit, std::string_view on, std::string_view off) {
    if ((wanted & bit) != (effects & bit)) rtf.control(wanted & bit ? on : off);
  };
  // A run's font follows its script unless the format names a face; the
  // size, colour and effects hold for the whole run.
  std::array<long, 2> run_fonts{};  // the run's font outside Japanese and in it
  const auto set_script = [&](bool japanese) {
    if (const long want = run_fonts[japanese]; want != font) {
      rtf.control("\\f", font = want);
      rtf.set_windows_1252(takes_windows_1252(font_keys[static_cast<std::size_t>(font)]));
    }
    if (const long want = japanese ? japanese_language : english; want != language) {
      language = want;
      rtf.control(language_words[japanese]);
    }
  };
  const auto set_format = [&](const detail::run_style& style) {
    if (style.size != size) rtf.control("\\fs", size = style.size);
    if (style.color != color) rtf.control("\\cf", color = style.color);
    toggle(style.effects, cfe_bold, "\\b", "\\b0");
    toggle(style.effects, cfe_italic, "\\i", "\\i0");
    toggle(style.effects, cfe_underline, "\\ul", "\\ulnone");
    toggle(style.effects, cfe_strikeout, "\\strike", "\\strike0");
    effects = style.effects;
  };
  // Within a run the script switches between the run's two fonts and the
  // two languages; runs mostly share their fonts, so the words are made
  // again only when the fonts change.
  std::array<long, 2> switch_fonts{-1, -1};
  std::string words;
  rtf_output::script_switch to{};
  for (const format_run& r : tables.runs) {
    const wide_view run = text.substr(r.start, r.length);
    const detail::run_style& style = tables.styles[r.format_index];
    // A run that begins with a lone low surrogate begins outside Japanese.
    bool japanese = !detail::is_low_surrogate(run[0]) && detail::is_japanese(run[0]);
    run_fonts = style.fonts;
    set_script(japanese);
    set_format(style);
    if (run_fonts != switch_fonts) {
      switch_fonts = run_fonts;
      for (const std::size_t script : {0, 1}) {
        words.clear();
        if (run_fonts[0] != run_fonts[1]) words += "\\f" + std::to_string(run_fonts[script]);
        words += language_words[script];
        to.set(script != 0, words);
        // A document with no Japanese text has no Japanese font, and never switches to it.
        const auto key = static_cast<std::size_t>(run_fonts[script]);
        to.windows_1252[script] = key < font_keys.size() && takes_windows_1252(font_keys[key]);
      }
    }
    japanese = rtf.run_text(run, japanese, to);
    font = run_fonts[japanese ? 1 : 0];
    language = japanese ? japanese_language : english;
  }
  // The end of the document: readers take the last \par for the paragraph
  // mark every document ends with, as the control writes it, so the breaks
  // before it are all read back, and an empty document still has its one
  // paragraph. A paste takes every \par for a break: a copy goes without.
  rtf.raw(options.end_par ? "\\par\n}\n" : "}\n");
}

void write_rtf_through(const document& doc, const rtf_options& options, const rtf_tables& tables, rtf_output& rtf) {
  const std::vector<wide_string> font_keys = detail::write_rtf_header(options, tables, rtf);
  write_rtf_body(doc.text(), options, tables, font_keys, rtf);
  rtf.pass_on();
}

}  // namespace

std::string write_rtf(const document& doc, const rtf_options& options) {
  const rtf_tables tables(doc);
  std::string out;
  out.reserve(4096 + 12 * options.title.size() + 64 * tables.colors.values().size() +
              body_size_bound(doc.text(), tables.runs));
  const byte_sink append = [&out](std::string_view piece) { out += piece; };
  rtf_output rtf(append);
  write_rtf_through(doc, options, tables, rtf);
  return out;
}

void write_rtf(const document& doc, const rtf_options& options, const byte_sink& sink) {
  const rtf_tables tables(doc);
  rtf_output rtf(sink);
  write_rtf_through(doc, options, tables, rtf);
}

}  // namespace tintweave::richtext
