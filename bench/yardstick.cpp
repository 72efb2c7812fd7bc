/*
 * Turns markup into RTF in two stages. A walk with a stack of formats first leaves plain text and
 * the positions where the look changes; the writer then emits a head and a body from those. The
 * head stands first but depends on the whole text, through its colours and whether Japanese
 * occurs, so the runs must be complete before writing starts. The body keeps the state already
 * written and emits a control word only where the next piece differs from it.
 */
#include "bench/yardstick.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "markup/char_classes.hpp"
#include "markup/parse_color.hpp"
#include "richtext/scripts.hpp"
#include "tree/char_format.hpp"

namespace tintweave::bench {
namespace {

// What a run looks like: the renderer's effects and its colour.
struct look {
  std::uint32_t effects = 0;
  colorref color = 0;
  bool operator==(const look&) const = default;
};

struct run {
  std::size_t start;  // in units of the stored text
  look format;
};

// The text as the document stores it (each line break one '\r') and its
// maximal runs.
struct rendering {
  wide_string text;
  std::vector<run> runs;

  void add(wide_view piece, const look& format) {
    const std::size_t start = text.size();
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const char16_t c = piece[i];
      // Skipping the '\r' of a CR LF lets the '\n' after it become the one '\r' stored: "a\r\nb"
      // is kept as three units.
      if (c == u'\r' && i + 1 < piece.size() && piece[i + 1] == u'\n') ++i;
      text.push_back(c == u'\n' ? u'\r' : c);
    }
    // A piece that adds no text opens no run, and one in the same look extends the last. So starts
    // strictly increase, the first is 0, and neighbouring runs differ.
    if (text.size() > start && (runs.empty() || !(runs.back().format == format))) runs.push_back({start, format});
  }
};

std::uint32_t effect_of(wide_view name) {
  if (name == u"s") return cfe_strikeout;
  if (name == u"b") return cfe_bold;
  if (name == u"i") return cfe_italic;
  if (name == u"u") return cfe_underline;
  return 0;
}

// One pass over the markup: text runs, start tags with their attributes,
// end tags. Markup outside the grammar ends the pass where it stops making sense.
rendering tokenise(wide_view m) {
  rendering out;
  out.text.reserve(m.size());
  std::vector<look> open{look{}};  // the root's format at the bottom
  const auto is = [&m](std::size_t at, char16_t c) { return at < m.size() && m[at] == c; };
  // A character not found gives m.size(), not npos, so the result serves directly as an end: text
  // with no further '<' runs to the end of the markup.
  const auto find = [&m](char16_t c, std::size_t from) { return std::min(m.find(c, from), m.size()); };
  std::size_t i = 0;
  while (i < m.size()) {
    if (m[i] != u'<') {
      const std::size_t end = find(u'<', i);
      out.add(m.substr(i, end - i), open.back());
      i = end;
    } else if (is(i + 1, u'/')) {
      i = find(u'>', i) + 1;
      if (open.size() > 1) open.pop_back();
    } else {
      std::size_t name_end = ++i;
      while (name_end < m.size() && m[name_end] != u'>' && !is_markup_space(m[name_end])) ++name_end;
      const wide_view name = m.substr(i, name_end - i);
      const bool font = name == u"font";
      const std::uint32_t effect = effect_of(name);
      // The new entry starts as a copy of the enclosing look, so <b><i> holds both bits, and
      // popping it brings back the outer effects and colour.
      if (font || effect) open.push_back({open.back().effects | effect, open.back().color});
      // Each attribute: one white-space character, key=value or key="value".
      for (i = name_end; i < m.size() && m[i] != u'>';) {
        // Here i stands on the white space before the key. For ` color="red"` with i at 0: key 1,
        // equals 6, value 8, end 11, and i moves to 12, past the closing quote.
        const std::size_t key = i + 1;
        const std::size_t equals = find(u'=', key);
        const bool quoted = is(equals + 1, u'"');
        const std::size_t value = equals + 1 + quoted;
        std::size_t end = value;
        while (end < m.size() && (quoted ? m[end] != u'"' : m[end] != u'>' && !is_markup_space(m[end]))) ++end;
        if (font && m.substr(key, equals - key) == u"color") {
          open.back().color = parse_color(m.substr(value, end - value));
        }
        i = end + quoted;
      }
      ++i;
    }
  }
  return out;
}

void append_number(std::string& out, long n) { out += std::to_string(n); }

}  // namespace

std::string yardstick_rtf(wide_view markup) {
  const rendering r = tokenise(markup);

  std::unordered_map<colorref, long> color_numbers;
  std::string colors;
  for (const run& each : r.runs) {
    // The map's size is read before the insertion, so the first colour gets 1, the next 2. Number
    // 0 stays free for the automatic colour, the empty first entry that "{\\colortbl;" opens with.
    if (color_numbers.try_emplace(each.format.color, static_cast<long>(color_numbers.size()) + 1).second) {
      colors += "\\red" + std::to_string(red_of(each.format.color)) + "\\green" +
                std::to_string(green_of(each.format.color)) + "\\blue" + std::to_string(blue_of(each.format.color)) +
                ";";
    }
  }

  using richtext::detail::is_japanese;
  using richtext::detail::is_low_surrogate;
  const bool has_japanese = std::any_of(r.text.begin(), r.text.end(), [](char16_t c) { return is_japanese(c); });

  std::string out;
  out.reserve(r.text.size() * 2);
  out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033";
  out += has_japanese ? "\\deflangfe1041\n" : "\n";
  out += "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial{\\*\\falt Liberation Sans};}";
  if (has_japanese) out += "{\\f1\\fswiss\\fcharset128 MS UI Gothic;}";
  out += "}\n{\\colortbl;";
  out += colors;
  out += "}\n{\\*\\generator Tintweave;}\n\\viewkind4\\uc1\\pard\\plain";
  if (has_japanese) out += "\\langfe1041\\dbch\\af1\\loch";

  // The state \plain leaves: font 0, 12 points, automatic colour, no
  // effects, English.
  bool japanese = false;
  // RTF counts font size in half points: 24 is the 12 points of \plain, and the 28 written before
  // the first character is 14 points.
  long size = 24;
  long color = 0;
  std::uint32_t effects = 0;
  bool open_word = true;  // a control word was written last: a plain letter needs a space first
  const auto control = [&](const char* word) {
    out += word;
    open_word = true;
  };
  const auto toggle = [&](std::uint32_t wanted, std::uint32_t bit, const char* on, const char* off) {
    if ((wanted & bit) != (effects & bit)) control(wanted & bit ? on : off);
  };
  std::size_t at = 0;
  for (std::size_t k = 0; k < r.runs.size(); ++k) {
    const look& f = r.runs[k].format;
    const std::size_t start = at;
    const std::size_t end = k + 1 < r.runs.size() ? r.runs[k + 1].start : r.text.size();
    // A surrogate half at a run's edge is lone: the run's text alone is read.
    const std::u16string_view run_text = std::u16string_view(r.text).substr(start, end - start);
    while (at < end) {
      // One stretch of one script, never cutting a surrogate pair.
      const bool piece_japanese = is_japanese(r.text[at]);
      std::size_t piece_end = at + 1;
      // A low surrogate stays with the unit before it whatever its own script test says, so a pair
      // is not split by a font change.
      while (piece_end < end &&
             (is_low_surrogate(r.text[piece_end]) || is_japanese(r.text[piece_end]) == piece_japanese)) {
        ++piece_end;
      }
      if (piece_japanese != japanese) {
        control(piece_japanese ? "\\f1\\lang1041" : "\\f0\\lang1033");
        japanese = piece_japanese;
      }
      if (size != 28) {
        control("\\fs28");
        size = 28;
      }
      // The numbers start at 1 and color at 0, so the first piece gets its \cf even when its
      // colour is black.
      if (const long want = color_numbers[f.color]; want != color) {
        out += "\\cf";
        append_number(out, color = want);
        open_word = true;
      }
      toggle(f.effects, cfe_bold, "\\b", "\\b0");
      toggle(f.effects, cfe_italic, "\\i", "\\i0");
      toggle(f.effects, cfe_underline, "\\ul", "\\ulnone");
      toggle(f.effects, cfe_strikeout, "\\strike", "\\strike0");
      // Updated only after the four toggles, since each compares the wanted bits with those last
      // written.
      effects = f.effects;
      for (; at < piece_end; ++at) {
        const char16_t c = r.text[at];
        if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}') {
          // The reader swallows one space after a control word, so "\\b" then "a" is written "\\b
          // a". A space in the text needs this one before it too, or it would be lost.
          if (open_word) out += ' ';
          out += static_cast<char>(c);
          open_word = false;
        } else if (c == u'\r') {
          // The line feed ends the control word, so the next letter needs no space.
          out += "\\par\n";
          open_word = false;
        } else if (c == u'\t' || c == u'\v' || c == u'\f') {
          control(c == u'\t' ? "\\tab" : c == u'\v' ? "\\line" : "\\page");
        } else if (c == u'\\' || c == u'{' || c == u'}') {
          out += '\\';
          out += static_cast<char>(c);
          open_word = false;
        } else {
          constexpr char digits[] = "0123456789abcdef";
          const auto written = richtext::detail::written_at(run_text, at - start);
          const char16_t u = written.stand_in != 0 ? written.stand_in : c;
          if (written.stand_in != 0) at += written.units - 1;
          const unsigned char fallback = richtext::detail::rtf_fallback_byte(u, !japanese);
          out += "\\u";
          append_number(out, static_cast<std::int16_t>(u));
          out += "\\'";
          out += digits[fallback >> 4];
          out += digits[fallback & 0xF];
          open_word = false;
        }
      }
    }
  }
  out += "\\par\n}\n";
  return out;
}

}  // namespace tintweave::bench
