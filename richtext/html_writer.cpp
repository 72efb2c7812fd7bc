#include "richtext/html_writer.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "richtext/line_breaks.hpp"
#include "richtext/scripts.hpp"
#include "text/surrogates.hpp"
#include "text/utf.hpp"

namespace tintweave::richtext {
namespace {

constexpr bool is_markup(char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\''; }

// Appends `utf8` with the markup characters escaped, what lies between them
// in one go.
void append_escaped(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const std::size_t start = i;
    while (i < utf8.size() && !is_markup(utf8[i])) ++i;
    out.append(utf8, start, i - start);
    if (i == utf8.size()) break;
    switch (utf8[i]) {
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

// The CSS of a format: colour, size, face and decorations. Safe both in a
// style attribute (once escaped) and in a <style> element, where markup
// characters must not appear at all.
std::string format_style(const char_format& f) {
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
    css += ";font-family:'";
    for (const char c : to_utf8(face_name(f))) {
      if (c == '\'' || c == '\\') {
        css += '\\';
        css += c;
      } else if (c == '<' || c == '>' || c == '&' || c == '"' || (c >= 0 && c < 0x20) || c == 0x7F) {
        css += '\\';
        append_hex(css, static_cast<std::uint8_t>(c));
        css += ' ';
      } else {
        css += c;
      }
    }
    css += '\'';
  }
  // One declaration for both, which every reader takes whole.
  const std::uint32_t lines = f.dwEffects & (cfe_underline | cfe_strikeout);
  if (lines == (cfe_underline | cfe_strikeout)) {
    css += ";text-decoration:underline line-through";
  } else if (lines != 0) {
    css += lines == cfe_underline ? ";text-decoration:underline" : ";text-decoration:line-through";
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
};

// Latin faces first, as in the RTF; the browser takes each Japanese
// character from the first face that has it.
constexpr std::string_view content_style =
    "font-family:Arial,'Liberation Sans',Helvetica,'MS UI Gothic','Yu Gothic','Hiragino Sans',"
    "'Noto Sans CJK JP',sans-serif;line-height:1.2";
// Spaces and tabs as they are, kept by the blocks rather than the content
// div: there the line feeds between the blocks would show as empty lines.
constexpr std::string_view block_style = "white-space:pre-wrap";
constexpr std::string_view page_break = "<br style=\"page-break-before:always\">";

// Writes the character at text[i] (both halves of a pair, within `end`;
// `text` starts where its run does, so a half at either edge is lone) as
// HTML text that is no parse error: escaped where markup would read it,
// characters that are no text as every writer writes them, VT (which has no
// place in HTML) as its control picture. Returns the position of its last
// unit.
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
    case u'\v':
      append_utf8(out, u"\u240B");
      return i;
  }
  const detail::written_character w = detail::written_at(text.substr(0, end), i);
  append_utf8(out, w.stand_in != 0 ? wide_view(&w.stand_in, 1) : text.substr(i, w.units));
  return i + w.units - 1;
}

// Whether a unit goes out as it is, needing none of append_character's
// cases. Surrogates are left to it, which pairs them.
constexpr bool plain(char16_t c) { return detail::written_as_is(c) && !(c < 0x80 && is_markup(static_cast<char>(c))); }

// Writes the plain units from text[i] on (up to `end`) in one go, since
// most text is plain; returns the position of the first unit that is not.
std::size_t append_plain(std::string& out, wide_view text, std::size_t i, std::size_t end) {
  std::size_t stop = i;
  while (stop < end && plain(text[stop])) ++stop;
  if (stop > i) append_utf8(out, text.substr(i, stop - i));
  return stop;
}

// How a format is named on a span: a class of the page's style sheet, or
// the whole style for a fragment, which is read without a <head>. The
// page's many spans go without quotes, which their values do not need; a
// fragment is written as a browser writes the DOM it makes of it (its
// innerHTML), quoted.
class format_names {
 public:
  explicit format_names(bool inline_styles) : inline_(inline_styles) {}

  // The span's attribute for `f`, as `class="..."` or `style="..."`. Runs
  // and the lines within them repeat a format: the last one is kept.
  const std::string& attribute(const char_format& f) {
    if (has_last_ && f == last_format_) return last_attribute_;
    std::string& out = last_attribute_;
    out.clear();
    last_format_ = f;
    has_last_ = true;
    if (inline_) {
      out += "style=\"";
      append_escaped(out, format_style(f));
      out += '"';
      return out;
    }
    auto [it, added] = classes_.try_emplace(format_style(f), classes_.size());
    if (added) order_.push_back(&it->first);
    out += "class=f";
    out += std::to_string(it->second);
    return out;
  }

  // The style sheet's rules, one per class, in order of first use.
  void append_rules(std::string& out) const {
    for (std::size_t n = 0; n < order_.size(); ++n) {
      out += ".f";
      out += std::to_string(n);
      out += '{';
      out += *order_[n];
      out += "}\n";
    }
  }

 private:
  bool inline_;
  std::unordered_map<std::string, std::size_t> classes_;
  std::vector<const std::string*> order_;
  bool has_last_ = false;
  char_format last_format_{};
  std::string last_attribute_;
};

bool all_spaces(wide_view text) { return text.find_first_not_of(u' ') == wide_view::npos; }

// Writes the content as blocks of lines. Within a block a <br> ends a line;
// a block ends after a line with text, so that the text a browser takes
// from the page (its innerText, a copy) holds each line break once: an
// empty line, or a break ending a line, shows only inside a block.
class html_body {
 public:
  html_body(std::string& out, wide_view text, format_names& names, bool inline_styles)
      : out_(out),
        text_(text),
        names_(names),
        block_open_(inline_styles ? "<div style=\"" + std::string(block_style) + "\">" : "<div>"),
        japanese_open_(inline_styles ? "<span lang=\"ja\">" : "<span lang=ja>") {}

  // A stretch of one format within one line of a run, a view into the
  // document's text. Neighbours that differ only in bold or italic share a
  // span; Japanese stretches, with the spaces between them, are marked as
  // such.
  void piece(wide_view run, const char_format& f) {
    open_span(f);
    for (const effect_tag& t : effect_tags) {
      if (f.dwEffects & t.bit) out_ += t.open;
    }
    bool in_japanese = false;
    detail::for_each_script_piece(run, [&](wide_view piece, bool japanese) {
      const bool last = piece.data() + piece.size() == run.data() + run.size();
      if (in_japanese && !japanese && (last || !all_spaces(piece))) {
        out_ += "</span>";
        in_japanese = false;
      } else if (japanese && !in_japanese) {
        out_ += japanese_open_;
        in_japanese = true;
      }
      const auto first = static_cast<std::size_t>(piece.data() - run.data());
      const std::size_t end = first + piece.size();
      for (std::size_t i = append_plain(out_, run, first, end); i < end; i = append_plain(out_, run, i + 1, end)) {
        i = unit(run, i, end);
      }
    });
    ends_with_break_ = run.back() == u'\v' || run.back() == u'\f';
    if (in_japanese) out_ += "</span>";
    for (auto t = std::rbegin(effect_tags); t != std::rend(effect_tags); ++t) {
      if (f.dwEffects & t->bit) out_ += t->close;
    }
    empty_line_ = false;
  }

  // The line break at `at`, in format `f`. An empty line still takes a
  // line's height in `f`. The document's last break stays a <br>, since a
  // block that ended there would read as one more line.
  void end_line(std::size_t at, const char_format& f) {
    if (empty_line_) {
      open_span(f);
      out_ += "<br>";
    } else if (ends_with_break_ || at + 1 == text_.size()) {
      out_ += "<br>";
    } else {
      close_span();
      out_ += "</div>\n";
      in_block_ = false;
    }
    empty_line_ = true;
    ends_with_break_ = false;
  }

  void finish() {
    close_span();
    if (in_block_) out_ += "</div>\n";
  }

 private:
  void open_span(const char_format& f) {
    if (!in_block_) {
      out_ += block_open_;
      in_block_ = true;
    }
    const std::string& attribute = names_.attribute(f);
    if (in_span_ && attribute == span_attribute_) return;
    close_span();
    out_ += "<span ";
    out_ += attribute;
    out_ += '>';
    span_attribute_ = attribute;
    in_span_ = true;
  }

  void close_span() {
    if (in_span_) out_ += "</span>";
    in_span_ = false;
  }

  // Writes the character at run[i] (both halves of a pair); returns the
  // position of its last unit.
  std::size_t unit(wide_view run, std::size_t i, std::size_t end) {
    switch (run[i]) {
      case u'\v':
        out_ += "<br>";
        return i;
      case u'\f':
        out_ += page_break;
        return i;
    }
    return append_character(out_, run, i, end);
  }

  std::string& out_;
  wide_view text_;
  format_names& names_;
  std::string block_open_;
  std::string_view japanese_open_;
  bool in_block_ = false;
  bool in_span_ = false;
  std::string span_attribute_;
  bool empty_line_ = true;
  // Whether the last thing written is a break within the line.
  bool ends_with_break_ = false;
};

}  // namespace

std::string write_html(const document& doc, const html_options& options) {
  const wide_view text = doc.text();
  format_names names(options.fragment);
  std::string body;
  body.reserve(2 * text.size() + 256);
  // A head is written as the whole document of its characters would be.
  const std::size_t end = head_length(text, options.length);
  html_body lines(body, text.substr(0, end), names, options.fragment);
  // Run by run, so that a surrogate half at a run's edge is lone, as in every writer.
  doc.for_each_run([&](const format_run& r) {
    if (r.start >= end) return;
    std::size_t at = r.start;
    detail::for_each_line(
        text.substr(r.start, std::min(r.length, end - r.start)),
        [&](wide_view line) {
          if (!line.empty()) lines.piece(line, r.format);
          at += line.size();
        },
        [&] { lines.end_line(at++, r.format); });
  });
  lines.finish();

  if (options.fragment) {
    std::string out;
    out.reserve(body.size() + content_style.size() + 32);
    out += "<div style=\"";
    out += content_style;
    out += "\">\n";
    out += body;
    out += "</div>\n";
    return out;
  }
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  const wide_string title = repair_utf8(options.title);
  for (std::size_t i = append_plain(out, title, 0, title.size()); i < title.size();
       i = append_plain(out, title, i + 1, title.size())) {
    i = append_character(out, title, i, title.size());
  }
  out += "</title>\n<style>\n.content{";
  out += content_style;
  out += "}\n.content>div{";
  out += block_style;
  out += "}\n";
  names.append_rules(out);
  out +=
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<div class=\"content\">\n";
  out.reserve(out.size() + body.size() + 32);
  out += body;
  out +=
      "</div>\n"
      "</body>\n"
      "</html>\n";
  return out;
}

}  // namespace tintweave::richtext
