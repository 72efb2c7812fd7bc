#include "richtext/html_writer.hpp"

#include "richtext/line_breaks.hpp"
#include "text/utf.hpp"

namespace tintweave::richtext {
namespace {

void append_escaped(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

// Text of one run: escaped UTF-8, each line break a <br>.
void append_text(std::string& out, wide_view text, std::string& scratch) {
  detail::for_each_line(
      text,
      [&](wide_view piece) {
        scratch.clear();
        append_utf8(scratch, piece);
        append_escaped(out, scratch);
      },
      [&] { out += "<br>"; });
}

void append_hex(std::string& out, std::uint8_t byte) {
  constexpr char digits[] = "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

// Twips as points with up to two decimals: 280 -> "14", 250 -> "12.5".
void append_points(std::string& out, std::int32_t twips) {
  if (twips < 0) twips = 0;
  out += std::to_string(twips / 20);
  if (const int hundredths = (twips % 20) * 5) {
    out += '.';
    out += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10) out += static_cast<char>('0' + hundredths % 10);
  }
}

// The CSS of a run's span, ready to be escaped into the style attribute.
std::string span_style(const char_format& f) {
  std::string css;
  if (!(f.dwEffects & cfe_autocolor)) {
    css += "color:#";
    append_hex(css, red_of(f.crTextColor));
    append_hex(css, green_of(f.crTextColor));
    append_hex(css, blue_of(f.crTextColor));
    css += ';';
  }
  css += "font-size:";
  append_points(css, f.yHeight);
  css += "pt";
  if (f.szFaceName[0] != u'\0') {
    // A CSS string: its quote and backslash need CSS escapes.
    css += ";font-family:'";
    for (const char c : to_utf8(face_name(f))) {
      if (c == '\'' || c == '\\') css += '\\';
      css += c;
    }
    css += '\'';
  }
  return css;
}

struct effect_tag {
  std::uint32_t bit;
  const char* open;
  const char* close;
};
constexpr effect_tag effect_tags[] = {
    {cfe_bold, "<b>", "</b>"},
    {cfe_italic, "<i>", "</i>"},
    {cfe_underline, "<u>", "</u>"},
    {cfe_strikeout, "<s>", "</s>"},
};

}  // namespace

std::string write_html(const document& doc, std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>";
  append_escaped(out, title);
  // pre-wrap keeps runs of spaces and tabs as the rich text shows them.
  out +=
      "</title>\n"
      "</head>\n"
      "<body>\n"
      "<div style=\"white-space:pre-wrap\">";
  std::string scratch;
  for (const format_run& r : doc.runs()) {
    out += "<span style=\"";
    append_escaped(out, span_style(r.format));
    out += "\">";
    for (const effect_tag& t : effect_tags) {
      if (r.format.dwEffects & t.bit) out += t.open;
    }
    append_text(out, doc.text().substr(r.start, r.length), scratch);
    for (auto t = std::rbegin(effect_tags); t != std::rend(effect_tags); ++t) {
      if (r.format.dwEffects & t->bit) out += t->close;
    }
    out += "</span>";
  }
  out +=
      "</div>\n"
      "</body>\n"
      "</html>\n";
  return out;
}

}  // namespace tintweave::richtext
