#include "bench/floor.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "markup/parse_color.hpp"
#include "richtext/scripts.hpp"
#include "tree/char_format.hpp"

namespace tintweave::bench {
namespace {

using richtext::detail::is_japanese;

// Input bytes a plain stretch takes at most, so that the room for the
// output is checked once per stretch; a special character or a tag writes
// far less than the slack.
constexpr std::size_t slice = 4096;
constexpr std::size_t slack = slice + 256;

// Bytes copied to the RTF as they are.
constexpr std::array<bool, 256> plain_bytes = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x7F; ++c) t[static_cast<std::size_t>(c)] = c != '<' && c != '\\' && c != '{' && c != '}';
  return t;
}();

std::uint32_t effect_of(std::string_view name) {
  if (name == "s") return cfe_strikeout;
  if (name == "b") return cfe_bold;
  if (name == "i") return cfe_italic;
  if (name == "u") return cfe_underline;
  return 0;
}

constexpr bool is_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

struct look {
  std::uint32_t effects = 0;
  colorref color = 0;
};

class converter {
 public:
  explicit converter(std::string_view in)
      : at_(in.data()), end_(in.data() + in.size()), capacity_(4 * in.size() + slack) {
    // new char[] leaves the room untouched: pages never written cost nothing.
    body_.reset(new char[capacity_]);
    p_ = body_.get();
    if (!unicode_texts_) throw std::bad_alloc();
  }

  floor_rtf run() {
    while (at_ < end_) {
      make_room();
      const auto c = static_cast<unsigned char>(*at_);
      if (plain_bytes[c]) {
        plain_stretch();
      } else if (c == '<') {
        tag();
      } else if (c < 0x80) {
        ascii_special(c);
      } else {
        beyond_ascii();
      }
    }
    make_room();
    put("\\par\n}\n");
    const auto size = static_cast<std::size_t>(p_ - body_.get());
    return {head(), std::move(body_), size};
  }

 private:
  void make_room() {
    const std::size_t used = static_cast<std::size_t>(p_ - body_.get());
    if (capacity_ - used >= slack) return;
    capacity_ *= 2;
    std::unique_ptr<char[]> bigger(new char[capacity_]);
    std::memcpy(bigger.get(), body_.get(), used);
    body_ = std::move(bigger);
    p_ = body_.get() + used;
  }

  void put(std::string_view s) {
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void control(std::string_view word) {
    put(word);
    open_word_ = true;
  }

  void plain_stretch() {
    if (japanese_ || pending_) write_format(false);
    if (open_word_) *p_++ = ' ';
    open_word_ = false;
    const char* stop = end_ - at_ > static_cast<std::ptrdiff_t>(slice) ? at_ + slice : end_;
#ifdef __SSE2__
    // Sixteen bytes stored at once, then kept up to the first that is not plain.
    while (stop - at_ >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at_));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p_), v);
      // Signed bytes: below 0x20 takes the controls and every byte from 0x80.
      const __m128i special = _mm_or_si128(
          _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))),
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, _mm_set1_epi8('}'))));
      if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special))) {
        const int kept = std::countr_zero(mask);
        at_ += kept;
        p_ += kept;
        return;
      }
      at_ += 16;
      p_ += 16;
    }
#endif
    while (at_ < stop && plain_bytes[static_cast<unsigned char>(*at_)]) *p_++ = *at_++;
  }

  void ascii_special(unsigned char c) {
    ++at_;
    if (japanese_ || pending_) write_format(false);
    switch (c) {
      case '\\':
      case '{':
      case '}':
        *p_++ = '\\';
        *p_++ = static_cast<char>(c);
        open_word_ = false;
        break;
      case '\r':
        if (at_ < end_ && *at_ == '\n') ++at_;
        [[fallthrough]];
      case '\n':
        put("\\par\n");
        open_word_ = false;
        break;
      case '\t':
        control("\\tab");
        break;
      case '\v':
        control("\\line");
        break;
      case '\f':
        control("\\page");
        break;
      default: {
        const char16_t unit = static_cast<char16_t>(c);
        unicode(richtext::detail::written_at(wide_view(&unit, 1), 0).stand_in);
      }
    }
  }

  // A character of two to four bytes, taken to be valid UTF-8.
  void beyond_ascii() {
    const auto byte = [this](int k) { return static_cast<char32_t>(static_cast<unsigned char>(at_[k])); };
    const char32_t lead = byte(0);
    if (end_ - at_ < (lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4)) {
      at_ = end_;  // cut short: not read past the end
      return;
    }
    char16_t units[2];
    std::size_t count = 1;
    if (lead < 0xE0) {
      units[0] = static_cast<char16_t>((lead & 0x1F) << 6 | (byte(1) & 0x3F));
      at_ += 2;
    } else if (lead < 0xF0) {
      units[0] = static_cast<char16_t>((lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
      at_ += 3;
    } else {
      const char32_t c =
          ((lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F)) - 0x10000;
      units[0] = static_cast<char16_t>(0xD800 + (c >> 10));
      units[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      count = 2;
      at_ += 4;
    }
    const bool japanese = is_japanese(units[0]);
    if (japanese != japanese_ || pending_) write_format(japanese);
    const wide_view text(units, count);
    if (const char16_t stand_in = richtext::detail::written_at(text, 0).stand_in) {
      unicode(stand_in);
    } else {
      for (const char16_t unit : text) unicode(unit);
    }
  }

  // \uN with the byte a reader without Unicode shows instead, made once for
  // each unit: text repeats its characters. The byte depends on the font
  // only below U+2123, where no unit is written in the Japanese font.
  void unicode(char16_t unit) {
    unicode_text& entry = unicode_texts_.get()[unit];
    if (entry.size == 0) {
      constexpr char digits[] = "0123456789abcdef";
      const unsigned char fallback = richtext::detail::rtf_fallback_byte(unit, !japanese_);
      char* q = entry.bytes;
      *q++ = '\\';
      *q++ = 'u';
      q = std::to_chars(q, q + 6, static_cast<std::int16_t>(unit)).ptr;
      *q++ = '\\';
      *q++ = '\'';
      *q++ = digits[fallback >> 4];
      *q++ = digits[fallback & 0xF];
      entry.size = static_cast<unsigned char>(q - entry.bytes);
    }
    std::memcpy(p_, entry.bytes, sizeof entry.bytes);  // whole, for a copy of fixed size
    p_ += entry.size;
    open_word_ = false;
  }

  // Before a character: the font for its script, then whatever the tags
  // since the last character changed, as the writer sets them at each run.
  void write_format(bool japanese) {
    if (japanese != japanese_) {
      control(japanese ? "\\f1\\lang1041" : "\\f0\\lang1033");
      japanese_ = japanese;
      any_japanese_ |= japanese;
    }
    if (!pending_) return;
    pending_ = false;
    if (!sized_) {
      control("\\fs28");
      sized_ = true;
    }
    const look& want = open_.back();
    if (const long number = color_number(want.color); number != color_) {
      put("\\cf");
      p_ = std::to_chars(p_, p_ + 20, number).ptr;
      open_word_ = true;
      color_ = number;
    }
    const auto toggle = [&](std::uint32_t bit, std::string_view on, std::string_view off) {
      if ((want.effects & bit) != (effects_ & bit)) control(want.effects & bit ? on : off);
    };
    toggle(cfe_bold, "\\b", "\\b0");
    toggle(cfe_italic, "\\i", "\\i0");
    toggle(cfe_underline, "\\ul", "\\ulnone");
    toggle(cfe_strikeout, "\\strike", "\\strike0");
    effects_ = want.effects;
  }

  // Colours are numbered in the order the text first takes them.
  long color_number(colorref color) {
    const auto [it, added] = color_numbers_.try_emplace(color, static_cast<long>(color_numbers_.size()) + 1);
    if (added) {
      colors_ += "\\red" + std::to_string(red_of(color)) + "\\green" + std::to_string(green_of(color)) + "\\blue" +
                 std::to_string(blue_of(color)) + ";";
    }
    return it->second;
  }

  const char* find(char c) const {
    const void* found = std::memchr(at_, c, static_cast<std::size_t>(end_ - at_));
    return found ? static_cast<const char*>(found) : end_;
  }
  // The byte after `p`, or the end: markup cut short ends the pass.
  const char* after(const char* p) const { return p < end_ ? p + 1 : end_; }

  void tag() {
    pending_ = true;
    ++at_;
    if (at_ < end_ && *at_ == '/') {
      at_ = after(find('>'));
      if (open_.size() > 1) open_.pop_back();
      return;
    }
    const char* name_end = at_;
    while (name_end < end_ && *name_end != '>' && !is_space(*name_end)) ++name_end;
    const std::string_view name(at_, static_cast<std::size_t>(name_end - at_));
    look next = open_.back();
    const bool font = name == "font";
    next.effects |= effect_of(name);
    // Each attribute: one white-space character, key=value or key="value".
    for (at_ = name_end; at_ < end_ && *at_ != '>';) {
      const char* key = at_ + 1;
      at_ = key;
      const char* equals = find('=');
      const char* value = after(equals);
      const bool quoted = value < end_ && *value == '"';
      if (quoted) ++value;
      const char* value_end = value;
      while (value_end < end_ && (quoted ? *value_end != '"' : *value_end != '>' && !is_space(*value_end))) ++value_end;
      if (font && std::string_view(key, static_cast<std::size_t>(equals - key)) == "color") {
        value_.assign(value, value_end);
        next.color = parse_color(value_);
      }
      at_ = quoted ? after(value_end) : value_end;
    }
    at_ = after(at_);
    open_.push_back(next);
  }

  std::string head() const {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033";
    out += any_japanese_ ? "\\deflangfe1041\n" : "\n";
    out += "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial{\\*\\falt Liberation Sans};}";
    if (any_japanese_) out += "{\\f1\\fswiss\\fcharset128 MS UI Gothic;}";
    out += "}\n{\\colortbl;";
    out += colors_;
    out += "}\n{\\*\\generator Tintweave;}\n\\viewkind4\\uc1\\pard\\plain";
    if (any_japanese_) out += "\\langfe1041\\dbch\\af1\\loch";
    return out;
  }

  struct unicode_text {
    char bytes[15];
    unsigned char size;  // 0: not made yet
  };
  struct free_deleter {
    void operator()(void* p) const { std::free(p); }
  };

  const char* at_;
  const char* end_;
  std::size_t capacity_;
  std::unique_ptr<char[]> body_;
  char* p_;

  std::vector<look> open_{look{}};  // the formats of the open elements, the root's at the bottom
  wide_string value_;               // an attribute's value, for parse_color
  std::unordered_map<colorref, long> color_numbers_;
  std::string colors_;
  // Zeroed by calloc: pages of units never written are never touched.
  std::unique_ptr<unicode_text, free_deleter> unicode_texts_{
      static_cast<unicode_text*>(std::calloc(0x10000, sizeof(unicode_text)))};
  // What the RTF has set so far: \plain leaves font 0, 12 points, no colour,
  // no effects. `pending_`: a tag came since the last character.
  bool japanese_ = false;
  bool any_japanese_ = false;
  bool sized_ = false;
  bool pending_ = true;
  bool open_word_ = true;  // a control word was written last: a plain letter needs a space first
  long color_ = 0;
  std::uint32_t effects_ = 0;
};

}  // namespace

floor_rtf floor_convert(std::string_view utf8) { return converter(utf8).run(); }

}  // namespace tintweave::bench
