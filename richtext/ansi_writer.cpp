#include "richtext/ansi_writer.hpp"

#include "richtext/line_breaks.hpp"
#include "text/visible_text.hpp"

namespace tintweave::richtext {
namespace {

// What a terminal can show of a format; height and face it cannot.
struct terminal_style {
  std::uint32_t effects;  // CFE_ bold, italic, underline, strikeout
  bool has_color;
  colorref color;
  bool operator==(const terminal_style&) const = default;
};

constexpr terminal_style plain_style{0, false, 0};

// Black is left to the terminal's own text colour: every run the renderer
// formats carries an explicit colour, black when no font element gave one,
// and black text would vanish on a dark terminal.
terminal_style style_of(const char_format& f) {
  const bool has_color = !(f.dwEffects & cfe_autocolor) && f.crTextColor != 0;
  return {f.dwEffects & (cfe_bold | cfe_italic | cfe_underline | cfe_strikeout), has_color,
          has_color ? f.crTextColor : 0};
}

// One SGR sequence that resets and then states the whole style.
void append_sgr(std::string& out, const terminal_style& s) {
  out += "\x1b[0";
  if (s.effects & cfe_bold) out += ";1";
  if (s.effects & cfe_italic) out += ";3";
  if (s.effects & cfe_underline) out += ";4";
  if (s.effects & cfe_strikeout) out += ";9";
  if (s.has_color) {
    out += ";38;2;";
    out += std::to_string(red_of(s.color));
    out += ';';
    out += std::to_string(green_of(s.color));
    out += ';';
    out += std::to_string(blue_of(s.color));
  }
  out += 'm';
}

}  // namespace

std::string write_ansi(const document& doc) {
  std::string out;
  terminal_style current = plain_style;
  // Run by run, so that a surrogate half at a run's edge is lone, as in every writer.
  doc.for_each_run([&](const format_run& r) {
    if (const terminal_style wanted = style_of(r.format); wanted != current) {
      append_sgr(out, wanted);
      current = wanted;
    }
    detail::for_each_line(
        doc.text().substr(r.start, r.length), [&](wide_view piece) { append_visible_utf8(out, piece); },
        [&] { out += '\n'; });
  });
  out += "\x1b[0m";
  return out;
}

}  // namespace tintweave::richtext
