#include "richtext/rtf_writer.hpp"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tintweave::richtext {
namespace {

bool has_color(const char_format& f) { return !(f.dwEffects & cfe_autocolor); }

// RTF sizes are in half-points, a format's height in twips (1/20 point).
long half_points(const char_format& f) { return std::max<long>(1, (f.yHeight + 5) / 10); }

// A table of distinct values numbered in order of first use, looked up in
// constant time so that many colours or faces cost no more than a few.
template <typename T, typename Hash = std::hash<T>>
class numbered_table {
 public:
  std::size_t number(const T& value) {
    const auto [it, added] = numbers_.try_emplace(value, values_.size());
    if (added) values_.push_back(value);
    return it->second;
  }
  const std::vector<T>& values() const { return values_; }

 private:
  std::unordered_map<T, std::size_t, Hash> numbers_;
  std::vector<T> values_;
};

// A font table entry: the face name followed by the character set, so one
// string holds the whole key.
wide_string font_key(const char_format& f) {
  wide_string key(face_name(f));
  key.push_back(static_cast<char16_t>(f.bCharSet));
  return key;
}

// Writes control words and text, putting the space that ends a control word
// only where a plain character would otherwise run into it.
class rtf_output {
 public:
  explicit rtf_output(std::string& out) : out_(out) {}

  void control(std::string_view word) {
    out_ += word;
    open_word_ = true;
  }
  void control(std::string_view word, long parameter) {
    out_ += word;
    out_ += std::to_string(parameter);
    open_word_ = true;
  }
  void raw(std::string_view text) {
    out_ += text;
    open_word_ = false;
  }
  // One UTF-16 unit of text.
  void unit(char16_t c) {
    switch (c) {
      case u'\r':
        raw("\\par\n");
        return;
      case u'\t':
        control("\\tab");
        return;
      case u'\\':
        raw("\\\\");
        return;
      case u'{':
        raw("\\{");
        return;
      case u'}':
        raw("\\}");
        return;
    }
    if (c >= 0x20 && c < 0x7F) {
      if (open_word_) out_ += ' ';
      out_ += static_cast<char>(c);
      open_word_ = false;
    } else {
      // \uc1 is declared, so each \uN is followed by one fallback character,
      // '?' written as \'3f: some readers take a bare '?' for the control
      // word's delimiter and then skip the character after it.
      control("\\u", static_cast<std::int16_t>(c));
      raw("\\'3f");
    }
  }
  void text(wide_view text) {
    for (const char16_t c : text) unit(c);
  }

 private:
  std::string& out_;
  bool open_word_ = false;
};

}  // namespace

std::string write_rtf(const document& doc) {
  const std::vector<format_run> runs = doc.runs();

  // \deff0 must name an entry, so the default format's font comes first.
  numbered_table<wide_string> fonts;
  fonts.number(font_key(doc.default_format()));
  numbered_table<colorref> colors;
  for (const format_run& r : runs) {
    fonts.number(font_key(r.format));
    if (has_color(r.format)) colors.number(r.format.crTextColor);
  }

  std::string out;
  rtf_output rtf(out);
  rtf.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
  for (std::size_t i = 0; i < fonts.values().size(); ++i) {
    const wide_view key = fonts.values()[i];
    rtf.raw("{");
    rtf.control("\\f", static_cast<long>(i));
    rtf.control("\\fnil");
    rtf.control("\\fcharset", key.back());
    // A face name ends at ';', so the name's own ';' is written as hex.
    for (const char16_t c : key.substr(0, key.size() - 1)) c == u';' ? rtf.raw("\\'3b") : rtf.unit(c);
    rtf.raw(";}");
  }
  rtf.raw("}\n{\\colortbl;");
  for (const colorref c : colors.values()) {
    rtf.control("\\red", red_of(c));
    rtf.control("\\green", green_of(c));
    rtf.control("\\blue", blue_of(c));
    rtf.raw(";");
  }
  rtf.raw("}\n\\pard\\plain");

  // The state \plain leaves: font 0, 12 points, automatic colour, no effects.
  long font = 0;
  long size = 24;
  long color = 0;
  std::uint32_t effects = 0;
  const auto toggle = [&](std::uint32_t wanted, std::uint32_t bit, std::string_view on, std::string_view off) {
    if ((wanted & bit) != (effects & bit)) rtf.control(wanted & bit ? on : off);
  };
  for (const format_run& r : runs) {
    const char_format& f = r.format;
    if (const long want = static_cast<long>(fonts.number(font_key(f))); want != font) rtf.control("\\f", font = want);
    if (const long want = half_points(f); want != size) rtf.control("\\fs", size = want);
    const long want_color = has_color(f) ? static_cast<long>(colors.number(f.crTextColor)) + 1 : 0;
    if (want_color != color) rtf.control("\\cf", color = want_color);
    toggle(f.dwEffects, cfe_bold, "\\b", "\\b0");
    toggle(f.dwEffects, cfe_italic, "\\i", "\\i0");
    toggle(f.dwEffects, cfe_underline, "\\ul", "\\ulnone");
    toggle(f.dwEffects, cfe_strikeout, "\\strike", "\\strike0");
    effects = f.dwEffects;
    rtf.text(doc.text().substr(r.start, r.length));
  }
  rtf.raw("\n}\n");
  return out;
}

}  // namespace tintweave::richtext
