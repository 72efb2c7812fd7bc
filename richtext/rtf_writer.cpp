#include "richtext/rtf_writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "richtext/writer_runs.hpp"
#include "text/utf.hpp"

namespace tintweave::richtext {
namespace {

bool has_color(const char_format& f) { return !(f.dwEffects & cfe_autocolor); }

// RTF sizes are in half-points, a format's height in twips (1/20 point).
long half_points(const char_format& f) { return std::max<long>(1, (f.yHeight + 5) / 10); }

constexpr long english = 1033;
constexpr long japanese_language = 1041;
constexpr std::uint8_t ansi_charset = 0;
constexpr std::uint8_t shift_jis_charset = 128;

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
wide_string font_key(wide_view face, std::uint8_t charset) {
  wide_string key(face);
  key.push_back(static_cast<char16_t>(charset));
  return key;
}

// Text without a face of its own: Latin in a face every system has or
// substitutes, Japanese in the face the dialog's boxes show.
const wide_string latin_font = font_key(u"Arial", ansi_charset);
const wide_string japanese_font = font_key(u"MS UI Gothic", shift_jis_charset);

// The font table: Arial as font 0, MS UI Gothic as font 1 where there is
// Japanese, then the faces that formats name, in order of first use.
class font_table {
 public:
  explicit font_table(bool has_japanese) : first_named_(has_japanese ? 2 : 1) {}
  long number(const char_format& f, bool japanese) {
    const wide_view face = face_name(f);
    if (face.empty()) return japanese ? 1 : 0;
    return first_named_ + static_cast<long>(named_.number(font_key(face, f.bCharSet)));
  }
  std::vector<wide_string> keys() const {
    std::vector<wide_string> all{latin_font};
    if (first_named_ == 2) all.push_back(japanese_font);
    all.insert(all.end(), named_.values().begin(), named_.values().end());
    return all;
  }

 private:
  long first_named_;
  numbered_table<wide_string> named_;
};

// Writes control words and text into a buffer that goes to the sink
// whenever the next thing to write might not fit, putting the space that
// ends a control word only where a plain character would otherwise run into
// it. The text loops write through a local pointer: stores through a char
// pointer may alias any member, which would keep the compiler reloading them.
class rtf_output {
 public:
  explicit rtf_output(const byte_sink& sink)
      : sink_(sink), buffer_(new char[capacity]), p_(buffer_.get()) {}  // left unzeroed

  void control(std::string_view word) {
    put(word);
    open_word_ = true;
  }
  void control(std::string_view word, long parameter) {
    make_room(word.size() + max_digits);
    p_ = std::copy(word.begin(), word.end(), p_);
    p_ = std::to_chars(p_, p_ + max_digits, parameter).ptr;
    open_word_ = true;
  }
  void raw(std::string_view text) {
    put(text);
    open_word_ = false;
  }
  // Fallback bytes beyond ASCII only make sense in a font of the document's
  // code page; elsewhere a reader would decode them in the font's own.
  void set_windows_1252(bool on) { windows_1252_ = on; }

  // Writes the body text of `text` from `i` on for as long as it stays in
  // the script `japanese` (a low surrogate goes with its high half), and
  // returns where the other script begins. Breaks and the layout controls
  // go as their control words. A slice at a time, so that the buffer's room
  // is checked once per slice rather than per unit.
  std::size_t script_piece(wide_view text, std::size_t i, bool japanese) {
    bool ended = false;
    while (i < text.size() && !ended) {
      const std::size_t stop = std::min(text.size(), i + slice_units);
      make_room((stop - i) * max_unit_bytes);
      char* p = p_;
      bool open = open_word_;
      while (i < stop) {
        const char16_t c = text[i];
        if (c < 0x80) {
          // ASCII is never Japanese, and only ASCII can be plain.
          if (japanese) {
            ended = true;
            break;
          }
          if (plain(c)) {
            p = end_word(p, open);
            i += copy_plain(text.data() + i, stop - i, p);
          } else {
            const detail::written_character w = detail::written_at(text, i);
            p = w.stand_in != 0 ? character(p, w.stand_in, open) : body_unit(p, c, open);
            ++i;
          }
        } else if (!detail::is_low_surrogate(c) && detail::is_japanese(c) != japanese) {
          ended = true;
          break;
        } else if (const detail::written_character w = detail::written_at(text, i); w.stand_in != 0) {
          p = character(p, w.stand_in, open);
          i += w.units;
        } else {
          p = unicode(p, c, open);
          ++i;
        }
      }
      p_ = p;
      open_word_ = open;
    }
    return i;
  }

  // Text of a destination such as a title or a face name, where a break or a
  // tab has no place: every control character as \uN.
  void destination_text(wide_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      make_room(max_unit_bytes);
      bool open = open_word_;
      const detail::written_character w = detail::written_at(text, i);
      p_ = character(p_, w.stand_in != 0 ? w.stand_in : text[i], open);
      if (w.stand_in != 0) i += w.units - 1;
      open_word_ = open;
    }
  }

  // Hands what is buffered to the sink.
  void pass_on() {
    if (p_ == buffer_.get()) return;
    sink_({buffer_.get(), static_cast<std::size_t>(p_ - buffer_.get())});
    p_ = buffer_.get();
  }

 private:
  static constexpr std::size_t capacity = 1 << 18;
  static constexpr std::size_t slice_units = 1 << 12;
  static constexpr std::size_t max_digits = 24;
  // \u-32768\'3f, or a control word and the space a plain character after
  // it needs.
  static constexpr std::size_t max_unit_bytes = 12;

  void make_room(std::size_t n) {
    if (static_cast<std::size_t>(buffer_.get() + capacity - p_) < n) pass_on();
  }
  void put(std::string_view text) {
    make_room(text.size());
    if (text.size() > capacity) {
      sink_(text);
      return;
    }
    p_ = std::copy(text.begin(), text.end(), p_);
  }
  static char* put(char* p, std::string_view text) { return std::copy(text.begin(), text.end(), p); }

  // Printable ASCII that stands for itself in RTF.
  static constexpr std::array<bool, 128> plain_ascii = [] {
    std::array<bool, 128> table{};
    for (char c = 0x20; c < 0x7F; ++c) table[static_cast<unsigned char>(c)] = c != '\\' && c != '{' && c != '}';
    return table;
  }();
  static bool plain(char16_t c) { return c < 128 && plain_ascii[c]; }

  // The pointer forms of control() and raw(), and the space that ends a
  // control word before a plain character, for the text loops.
  static char* put_control(char* p, std::string_view word, bool& open) {
    open = true;
    return put(p, word);
  }
  static char* put_raw(char* p, std::string_view text, bool& open) {
    open = false;
    return put(p, text);
  }
  static char* end_word(char* p, bool& open) {
    *p = ' ';
    p += open;
    open = false;
    return p;
  }

  char* body_unit(char* p, char16_t c, bool& open) {
    switch (c) {
      case u'\r':
        return put_raw(p, "\\par\n", open);
      case u'\t':
        return put_control(p, "\\tab", open);
      case u'\v':
        return put_control(p, "\\line", open);
      case u'\f':
        return put_control(p, "\\page", open);
    }
    return character(p, c, open);
  }

  char* character(char* p, char16_t c, bool& open) {
    switch (c) {
      case u'\\':
        return put_raw(p, "\\\\", open);
      case u'{':
        return put_raw(p, "\\{", open);
      case u'}':
        return put_raw(p, "\\}", open);
    }
    if (plain(c)) {
      p = end_word(p, open);
      *p++ = static_cast<char>(c);
      return p;
    }
    // Other control characters go as \uN as well: a Unicode reader keeps
    // them, an older one shows the '?', and none meets a raw byte it may
    // take for the end of the file.
    return unicode(p, c, open);
  }

  // \uN and the fallback byte. The fallback is written in hex: some readers
  // take a bare '?' for the control word's delimiter and then skip the
  // character after it. Text repeats its characters, so each unit's \uN\'
  // is formatted once and copied after; the byte depends on the font.
  char* unicode(char* p, char16_t c, bool& open) {
    unicode_prefix& prefix = unicode_prefixes_[c];
    if (prefix.size == 0) {
      char* q = prefix.bytes;
      *q++ = '\\';
      *q++ = 'u';
      q = std::to_chars(q, q + 6, static_cast<std::int16_t>(c)).ptr;
      *q++ = '\\';
      *q++ = '\'';
      prefix.size = static_cast<unsigned char>(q - prefix.bytes);
    }
    // Copied whole, a copy of fixed size: the room for a unit holds it.
    std::memcpy(p, prefix.bytes, sizeof prefix.bytes);
    p += prefix.size;
    constexpr char digits[] = "0123456789abcdef";
    const unsigned char fallback = detail::rtf_fallback_byte(c, windows_1252_);
    *p++ = digits[fallback >> 4];
    *p++ = digits[fallback & 0xF];
    open = false;
    return p;
  }

  // Copies the plain units that `from` (n units) starts with to `p` as
  // bytes, and returns how many. Eight at a time where SSE2 is there: the
  // eight bytes are stored whole, which the room for the units after the
  // first special one holds.
  static std::size_t copy_plain(const char16_t* from, std::size_t n, char*& p) {
    std::size_t k = 0;
#ifdef __SSE2__
    for (; n - k >= 8; k += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
      // Signed units: below 0x20 takes the controls and every unit from 0x8000.
      const __m128i special = _mm_or_si128(
          _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E))),
          _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\\')),
                       _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('{')), _mm_cmpeq_epi16(v, _mm_set1_epi16('}')))));
      if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special))) {
        const std::size_t kept = static_cast<std::size_t>(std::countr_zero(mask)) / 2;
        p += kept;
        return k + kept;
      }
      p += 8;
    }
#endif
    for (; k < n && plain(from[k]); ++k) *p++ = static_cast<char>(from[k]);
    return k;
  }

  struct unicode_prefix {
    char bytes[11];      // \u-32768\' at the longest
    unsigned char size;  // 0: not made yet
  };
  struct free_deleter {
    void operator()(void* p) const { std::free(p); }
  };
  // Zeroed by calloc: the pages of units never written are never touched.
  static unicode_prefix* make_unicode_prefixes() {
    void* table = std::calloc(0x10000, sizeof(unicode_prefix));
    if (table == nullptr) throw std::bad_alloc();
    return static_cast<unicode_prefix*>(table);
  }

  const byte_sink& sink_;
  std::unique_ptr<char[]> buffer_;
  char* p_;
  bool open_word_ = false;
  bool windows_1252_ = true;
  std::unique_ptr<unicode_prefix[], free_deleter> unicode_prefixes_{make_unicode_prefixes()};
};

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

// What the header says and the body needs: the runs as written, and the
// fonts and colours numbered in order of first use.
struct rtf_tables {
  explicit rtf_tables(const document& doc)
      : runs(detail::character_runs(doc)),
        has_japanese(std::any_of(doc.text().begin(), doc.text().end(), detail::is_japanese)),
        fonts(has_japanese) {
    for (const format_run& r : runs) {
      fonts.number(r.format, false);
      if (has_color(r.format)) colors.number(r.format.crTextColor);
    }
  }
  std::vector<format_run> runs;
  bool has_japanese;
  font_table fonts;
  numbered_table<colorref> colors;
};

void write_rtf_through(const document& doc, const rtf_options& options, rtf_tables& tables, rtf_output& rtf) {
  const std::vector<format_run>& runs = tables.runs;
  const bool has_japanese = tables.has_japanese;
  font_table& fonts = tables.fonts;
  numbered_table<colorref>& colors = tables.colors;
  const wide_view text = doc.text();

  rtf.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0");
  rtf.control("\\deflang", english);
  if (has_japanese) rtf.control("\\deflangfe", japanese_language);
  rtf.raw("\n{\\fonttbl");
  const std::vector<wide_string> font_keys = fonts.keys();
  for (std::size_t i = 0; i < font_keys.size(); ++i) {
    const wide_view key = font_keys[i];
    const bool ours = key == latin_font || key == japanese_font;
    rtf.raw("{");
    rtf.control("\\f", static_cast<long>(i));
    rtf.control(ours ? "\\fswiss" : "\\fnil");
    rtf.control("\\fcharset", key.back());
    // A face name ends at ';', so the name's own ';' is written as hex.
    for (const char16_t c : key.substr(0, key.size() - 1)) c == u';' ? rtf.raw("\\'3b") : rtf.destination_text({&c, 1});
    if (key == latin_font) rtf.raw("{\\*\\falt Liberation Sans}");
    rtf.raw(";}");
  }
  rtf.raw("}\n{\\colortbl;");
  for (const colorref c : colors.values()) {
    rtf.control("\\red", red_of(c));
    rtf.control("\\green", green_of(c));
    rtf.control("\\blue", blue_of(c));
    rtf.raw(";");
  }
  rtf.raw("}\n{\\*\\generator ");
  rtf.destination_text(repair_utf8(options.generator));
  rtf.raw(";}");
  if (!options.title.empty()) {
    rtf.raw("{\\info{\\title ");
    rtf.destination_text(repair_utf8(options.title));
    rtf.raw("}}");
  }
  rtf.raw("\n\\viewkind4\\uc1\\pard");
  rtf.control("\\plain");
  // Readers that place text by script take the double-byte font from \af.
  if (has_japanese) {
    rtf.control("\\langfe", japanese_language);
    rtf.control("\\dbch");
    rtf.control("\\af", 1);
    rtf.control("\\loch");
  }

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
      rtf.set_windows_1252(charset == ansi_charset || charset == default_charset);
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
  for (const format_run& r : runs) {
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
