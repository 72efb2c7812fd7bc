#include "richtext/rtf_output.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "richtext/scripts.hpp"

namespace tintweave::richtext::detail {

// The two below are inlined into the text loop, where they run once a unit
// or a stretch: calling them took 4 to 6 % of a conversion's instructions.

// \uN and the fallback byte. The fallback is written in hex: some readers
// take a bare '?' for the control word's delimiter and then skip the
// character after it. Text repeats its characters, so each unit's \uN\'
// is formatted once, with the byte for either kind of font, and copied after.
[[gnu::always_inline]] inline char* rtf_output::unicode(char* p, char16_t c, bool& open) {
  const unicode_prefix& prefix = unicode_prefixes_->entries[c];
  const bool made = ((unicode_prefixes_->made[c / 64] >> (c % 64)) & 1) != 0;
  if (!made) [[unlikely]] {
    make_prefix(c);
  }
  // Copied whole, a copy of fixed size: the room for a unit holds it.
  std::memcpy(p, prefix.bytes, sizeof prefix.bytes);
  p += prefix.size;
  std::memcpy(p, prefix.fallback[windows_1252_ ? 1 : 0], 2);
  open = false;
  return p + 2;
}

// Out of line: each unit is formatted once.
void rtf_output::make_prefix(char16_t c) {
  unicode_prefixes_->made[c / 64] |= std::uint64_t{1} << (c % 64);
  unicode_prefix& prefix = unicode_prefixes_->entries[c];
  prefix = {};  // all of it, since all of it is copied
  char* q = prefix.bytes;
  *q++ = '\\';
  *q++ = 'u';
  q = std::to_chars(q, q + 6, static_cast<std::int16_t>(c)).ptr;
  *q++ = '\\';
  *q++ = '\'';
  prefix.size = static_cast<unsigned char>(q - prefix.bytes);
  static constexpr char digits[] = "0123456789abcdef";
  for (const bool windows_1252 : {false, true}) {
    const unsigned char fallback = rtf_fallback_byte(c, windows_1252);
    prefix.fallback[windows_1252 ? 1 : 0][0] = digits[fallback >> 4];
    prefix.fallback[windows_1252 ? 1 : 0][1] = digits[fallback & 0xF];
  }
}

// Copies the plain units that `from` (n units) starts with to `p` as
// bytes, and returns how many. Eight at a time where SSE2 is there: the
// eight bytes are stored whole, which the room for the units after the
// first special one holds.
[[gnu::always_inline]] inline std::size_t rtf_output::copy_plain(const char16_t* from, std::size_t n, char*& p) {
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

bool rtf_output::run_text(wide_view text, bool japanese, const script_switch& to) {
  std::size_t i = 0;
  while (i < text.size()) {
    // The slice is written through `p`, which holds the position until the
    // slice ends; p_ is brought up to it wherever room is taken.
    const std::size_t stop = std::min(text.size(), i + slice_units);
    char* p = room_from(p_, (stop - i) * max_unit_bytes);
    bool open = open_word_;
    while (i < stop) {
      const char16_t c = text[i];
      // ASCII is never Japanese, and only ASCII can be plain.
      if (c < 0x80 ? japanese : !is_low_surrogate(c) && is_japanese(c) != japanese) {
        japanese = !japanese;
        p = room_from(p, (stop - i) * max_unit_bytes + max_switch_bytes);
        std::memcpy(p, to.into[japanese], max_switch_bytes);
        p += to.size[japanese];
        open = true;
        windows_1252_ = to.windows_1252[japanese];
        continue;
      }
      if (c < 0x80) {
        if (plain(c)) {
          p = end_word(p, open);
          i += copy_plain(text.data() + i, stop - i, p);
        } else {
          const written_character w = written_at(text, i);
          p = w.stand_in != 0 ? character(p, w.stand_in, open) : body_unit(p, c, open);
          ++i;
        }
      } else if (written_as_is(c) || written_at(text, i).stand_in == 0) {
        p = unicode(p, c, open);
        ++i;
      } else {
        const written_character w = written_at(text, i);
        p = character(p, w.stand_in, open);
        i += w.units;
      }
    }
    p_ = p;
    open_word_ = open;
  }
  return japanese;
}

void rtf_output::destination_text(wide_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    make_room(max_unit_bytes);
    bool open = open_word_;
    const written_character w = written_at(text, i);
    p_ = character(p_, w.stand_in != 0 ? w.stand_in : text[i], open);
    if (w.stand_in != 0) i += w.units - 1;
    open_word_ = open;
  }
}

char* rtf_output::body_unit(char* p, char16_t c, bool& open) {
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

char* rtf_output::character(char* p, char16_t c, bool& open) {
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

}  // namespace tintweave::richtext::detail
