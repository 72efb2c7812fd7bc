#include "richtext/html_writer.hpp"

#include "richtext/line_breaks.hpp"
#include "richtext/writer_runs.hpp"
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

// The CSS of a span, ready to be escaped into the style attribute.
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

// Latin faces first, as in the RTF; the browser takes each Japanese
// character from the first face that has it.
constexpr std::string_view content_open =
    "<div style=\"font-family:Arial,'Liberation Sans',Helvetica,'MS UI Gothic','Yu Gothic','Hiragino Sans',"
    "'Noto Sans CJK JP',sans-serif;line-height:1.2\">\n";
constexpr std::string_view line_open = "<p style=\"margin:0\">";
// A tab, as wide as four spaces, survives where white space collapses; a
// word processor reading the style takes it for one tab again.
constexpr std::string_view tab = "<span style=\"mso-tab-count:1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>";
constexpr std::string_view page_break = "<br style=\"page-break-before:always\">";

bool is_noncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// Ends a line where an HTML break would.
bool breaks_line(char16_t c) { return c == u'\r' || c == u'\v' || c == u'\f' || c == u'\x85'; }

// Writes the character at text[i] (both halves of a pair, within `end`) as
// HTML text that is no parse error: escaped where markup would read it,
// controls other than HTML's white space as their control pictures, C1
// controls, noncharacters and lone surrogates as U+FFFD. Returns the
// position of its last unit.
std::size_t append_character(std::string& out, wide_view text, std::size_t i, std::size_t end) {
  const char16_t c = text[i];
  switch (c) {
    case u'&':
    case u'<':
    case u'>':
    case u'"':
    case u'\'': {
      const char ascii = static_cast<char>(c);
      append_escaped(out, {&ascii, 1});
      return i;
    }
    case u'\t':
    case u'\n':
    case u'\f':
    case u'\r':
      out += static_cast<char>(c);
      return i;
  }
  if (c < 0x20 || c == 0x7F) {
    append_utf8(out, wide_string(1, c == 0x7F ? u'\u2421' : static_cast<char16_t>(0x2400 + c)));
    return i;
  }
  if (c >= 0x80 && c < 0xA0) {
    append_utf8(out, u"\uFFFD");
    return i;
  }
  if (detail::is_high_surrogate(c) && i + 1 < end && detail::is_low_surrogate(text[i + 1])) {
    const char32_t code = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    append_utf8(out, is_noncharacter(code) ? u"\uFFFD" : text.substr(i, 2));
    return i + 1;
  }
  // A lone surrogate becomes U+FFFD here too.
  append_utf8(out, is_noncharacter(c) ? u"\uFFFD" : text.substr(i, 1));
  return i;
}

// Writes the content one line, one <p>, at a time.
class html_body {
 public:
  html_body(std::string& out, wide_view text) : out_(out), text_(text) {}

  // A stretch of one format and one script, within one line; `at` is its
  // position in the document's text.
  void piece(std::size_t at, std::size_t length, const char_format& f, bool japanese) {
    out_ += japanese ? "<span lang=\"ja\" style=\"" : "<span style=\"";
    append_escaped(out_, span_style(f));
    out_ += "\">";
    for (const effect_tag& t : effect_tags) {
      if (f.dwEffects & t.bit) out_ += t.open;
    }
    for (std::size_t i = at; i < at + length; ++i) i = unit(i, at + length);
    for (auto t = std::rbegin(effect_tags); t != std::rend(effect_tags); ++t) {
      if (f.dwEffects & t->bit) out_ += t->close;
    }
    out_ += "</span>";
    empty_line_ = false;
  }

  // Ends the line: an empty one still takes a line's height in `f`, and a
  // break that ends a line needs a second one to show the empty line after it.
  void end_line(const char_format& f) {
    if (empty_line_) {
      out_ += "<span style=\"";
      append_escaped(out_, span_style(f));
      out_ += "\"><br></span>";
    } else if (ends_with_break_) {
      out_ += "<br>";
    }
    out_ += "</p>\n";
    out_ += line_open;
    empty_line_ = true;
    ends_with_break_ = false;
    after_space_ = true;
  }

  void finish(const char_format& last) {
    if (empty_line_) {
      end_line(last);
      out_.resize(out_.size() - line_open.size());
    } else {
      out_ += ends_with_break_ ? "<br></p>\n" : "</p>\n";
    }
  }

 private:
  // Writes the character at text_[i] (both halves of a pair); returns the
  // position of its last unit.
  std::size_t unit(std::size_t i, std::size_t end) {
    const char16_t c = text_[i];
    ends_with_break_ = false;
    const bool was_after_space = after_space_;
    after_space_ = false;
    switch (c) {
      case u' ': {
        // HTML collapses a space at the start or the end of a line, one
        // after another space, and one before a break.
        const bool last_in_line = i + 1 == text_.size() || breaks_line(text_[i + 1]);
        out_ += was_after_space || last_in_line ? "&nbsp;" : " ";
        after_space_ = !(was_after_space || last_in_line);
        return i;
      }
      case u'\t':
        out_ += tab;
        return i;
      case u'\v':
      case u'\x85':
        out_ += "<br>";
        ends_with_break_ = after_space_ = true;
        return i;
      case u'\f':
        out_ += page_break;
        ends_with_break_ = after_space_ = true;
        return i;
    }
    return append_character(out_, text_, i, end);
  }

  std::string& out_;
  wide_view text_;
  bool empty_line_ = true;
  bool ends_with_break_ = false;
  // Whether a space here would collapse: at the start of a line or after a
  // space or a break written as such.
  bool after_space_ = true;
};

}  // namespace

std::string write_html(const document& doc, const html_options& options) {
  std::string out;
  if (!options.fragment) {
    out +=
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>";
    const wide_string title = detail::from_given_utf8(options.title);
    for (std::size_t i = 0; i < title.size(); ++i) i = append_character(out, title, i, title.size());
    out +=
        "</title>\n"
        "</head>\n"
        "<body>\n";
  }
  out += content_open;
  out += line_open;
  const wide_view text = doc.text();
  html_body body(out, text);
  for (const format_run& r : detail::character_runs(doc)) {
    detail::for_each_line(
        text.substr(r.start, r.length),
        [&](wide_view line) {
          detail::for_each_script_piece(line, [&](wide_view piece, bool japanese) {
            body.piece(static_cast<std::size_t>(piece.data() - text.data()), piece.size(), r.format, japanese);
          });
        },
        [&] { body.end_line(r.format); });
  }
  body.finish(doc.length() > 0 ? doc.format_at(doc.length() - 1) : doc.default_format());
  out += "</div>\n";
  if (!options.fragment) {
    out +=
        "</body>\n"
        "</html>\n";
  }
  return out;
}

}  // namespace tintweave::richtext
