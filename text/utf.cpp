#include "text/utf.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text/surrogates.hpp"

namespace tintweave {
namespace {

// Writes `c` at `q` as one unit or a surrogate pair; returns the end.
char16_t* put_code_point(char16_t* q, char32_t c) {
  if (c < 0x10000) {
    *q++ = static_cast<char16_t>(c);
  } else {
    *q++ = high_surrogate_of(c);
    *q++ = low_surrogate_of(c);
  }
  return q;
}

// Whether unit `c` is a whole character of three UTF-8 bytes: all of the
// BMP from U+0800 but the surrogates, by one range each side of them.
constexpr bool is_three_byte_unit(char32_t c) { return c >= 0x800 && (c < 0xD800 || c >= 0xE000); }

// Writes `c` as UTF-8 at `p` and returns the position after it.
char* put_code_point(char* p, char32_t c) {
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return p;
}

}  // namespace

char* encode_utf8(wide_view text, char* out) {
  char* p = out;
  const char16_t* u = text.data();
  const char16_t* const end = u + text.size();
  const std::size_t n = text.size();
#ifdef __SSE2__
  // A short text of ASCII alone, as most of the report's names and values
  // are: its first and its last four or eight units, which overlap, each
  // tested and narrowed in one step. Measured when made (callgrind, whole
  // process, tintweave with the report, the 1 MB corpora): deep 101.2 ->
  // 98.0 M instructions per MB (3 %), mixed 60.5 -> 60.0, flat 40.1 -> 39.9.
  if (n >= 4 && n <= 16) {
    const std::size_t half = n < 8 ? 4 : 8;
    const __m128i a = half == 4 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u))
                                : _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
    const __m128i b = half == 4 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 4))
                                : _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 8));
    const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
      if (half == 4) {
        const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
        const auto last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(b, b)));
        std::memcpy(p, &first, 4);
        std::memcpy(p + n - 4, &last, 4);
      } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, a));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + n - 8), _mm_packus_epi16(b, b));
      }
      return p + n;
    }
  }
#endif
  // Any other short text (a tag's name, a word of Japanese and a space): a
  // unit at a time, ASCII and the three-byte form here, where the blocks
  // below would be set up for each stretch; from any other form on, the
  // loop below. Measured when made, as above: deep 92.8 -> 91.1, mixed 58.2
  // -> 58.1, flat 39.9 -> 40.0.
  if (n <= 16) [[likely]] {
    for (; u != end; ++u) {
      const char16_t c = *u;
      if (c < 0x80) {
        *p++ = static_cast<char>(c);
      } else if (is_three_byte_unit(c)) {
        p = put_code_point(p, c);
      } else {
        break;
      }
    }
  }
  while (u != end) {
    // Plain ASCII, the bulk of most markup, in blocks. Where SSE2 is there,
    // the units that lead the next sixteen, found by one test and narrowed
    // by one store of all sixteen (the room of most_utf8_per_unit a unit holds
    // them; only the leading ASCII ones count).
#ifdef __SSE2__
    const __m128i high_bits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
      if (end - u < 16) {
        // The last few four at a time, tested as one word: most of the
        // report's names and texts are shorter than a block. Measured when
        // made, as above (before the two short-text paths): deep 145.8 ->
        // 144.0, mixed 83.4 -> 82.8, flat unchanged.
        for (std::uint64_t four; end - u >= 4; u += 4, p += 4) {
          std::memcpy(&four, u, sizeof four);
          if ((four & 0xFF80FF80FF80FF80) != 0) break;
          for (int k = 0; k < 4; ++k) p[k] = static_cast<char>(u[k]);
        }
        break;
      }
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(a, b));
      const auto ascii_a = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, high_bits), zero)));
      const auto ascii_b = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(b, high_bits), zero)));
      const std::uint32_t ascii = ascii_a | ascii_b << 16;  // two bits a unit
      if (ascii == 0xFFFFFFFF) {
        p += 16;
        u += 16;
        continue;
      }
      const int leading = std::countr_one(ascii) / 2;
      p += leading;
      u += leading;
      break;
    }
#else
    // Eight at a time, tested as one word.
    while (end - u >= 8) {
      std::uint64_t halves[2];
      std::memcpy(halves, u, sizeof halves);
      if (((halves[0] | halves[1]) & 0xFF80FF80FF80FF80) != 0) break;
      for (int k = 0; k < 8; ++k) p[k] = static_cast<char>(u[k]);
      p += 8;
      u += 8;
    }
#endif
    while (u != end && *u < 0x80) *p++ = static_cast<char>(*u++);
    // Then the units beyond ASCII, up to the next ASCII one, the three-byte
    // form tested first.
    while (u != end && *u >= 0x80) {
      char32_t c = *u++;
      if (is_three_byte_unit(c)) {
        p = put_code_point(p, c);
        continue;
      }
      if (is_high_surrogate(c) && u != end && is_low_surrogate(*u)) {
        c = from_surrogates(c, *u++);
      } else if (is_surrogate(c)) {
        c = 0xFFFD;
      }
      p = put_code_point(p, c);
    }
  }
  return p;
}

void append_utf8(std::string& out, wide_view text) {
  // Room for the worst case, written through a pointer and trimmed.
  const std::size_t old_size = out.size();
  out.resize(old_size + most_utf8_per_unit * text.size());
  char* const end = encode_utf8(text, out.data() + old_size);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string to_utf8(wide_view text) {
  std::string out;
  out.reserve(text.size());
  append_utf8(out, text);
  return out;
}

utf8_sequence read_utf8_sequence(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return {1, b0, false};
  std::size_t len;
  char32_t c;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return {0, 0, false};
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k == bytes.size()) return {0, 0, true};
    const auto b = static_cast<unsigned char>(bytes[k]);
    if ((b & 0xC0) != 0x80) return {0, 0, false};
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || is_surrogate(c)) return {0, 0, false};
  return {len, c, false};
}

namespace {

// One pass of a decoder over `bytes`: appends what decodes and stops at the
// first error, or (unless `final`) before an incomplete sequence at the end,
// which the next piece completes. Offsets are relative to `bytes`.
struct step_result {
  std::size_t consumed;
  std::optional<decode_error> error;
};

struct decode_mode {
  bool final;
  bool reject_nul;
};

// Widens the ASCII bytes other than NUL that `p` (n bytes) starts with to
// units at `q`, and returns how many. Sixteen at a time where SSE2 is there,
// stored whole: the output's room of one unit per input byte holds them.
// Else eight at a time, tested as one word: no byte has its high bit set,
// and none is zero.
std::size_t widen_ascii(const unsigned char* p, std::size_t n, char16_t* q) {
  std::size_t k = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; n - k >= 16; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + k), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + k + 8), _mm_unpackhi_epi8(v, zero));
    const auto special = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, zero))));
    if (special != 0) return k + static_cast<std::size_t>(std::countr_zero(special));
  }
#else
  constexpr std::uint64_t high_bits = 0x8080808080808080;
  constexpr std::uint64_t low_bits = 0x0101010101010101;
  for (; n - k >= 8; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + k, 8);
    if ((word & high_bits) != 0 || ((word - low_bits) & ~word & high_bits) != 0) break;
    for (int b = 0; b < 8; ++b) q[k + b] = p[k + b];
  }
#endif
  for (; k < n && p[k] - 1u < 0x7F; ++k) q[k] = p[k];
  return k;
}

// The decoders write into room at the end of their output and then say how
// much they wrote: a wide_buffer's room is left unzeroed; a string's is
// zeroed as it grows, and trimmed after.
class string_room {
 public:
  explicit string_room(wide_string& s) : s_(s) {}
  char16_t* room(std::size_t n) {
    old_size_ = s_.size();
    s_.resize(old_size_ + n);
    return s_.data() + old_size_;
  }
  void commit(std::size_t n) { s_.resize(old_size_ + n); }

 private:
  wide_string& s_;
  std::size_t old_size_ = 0;
};

template <typename Out>
step_result decode_utf8_step(std::string_view bytes, decode_mode mode, Out& out) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = begin + bytes.size();
  // At most one unit per byte: written through a pointer, and then counted.
  char16_t* const out_begin = out.room(bytes.size());
  char16_t* q = out_begin;
  const unsigned char* p = begin;
  auto stop = [&](std::optional<decode_error> error) {
    out.commit(static_cast<std::size_t>(q - out_begin));
    return step_result{static_cast<std::size_t>(p - begin), std::move(error)};
  };
  auto fail = [&](const char* reason) { return stop(decode_error{static_cast<std::size_t>(p - begin), reason}); };
  while (p < end) {
    // Plain ASCII without NUL, the bulk of most markup, many bytes at a time.
    if (*p - 1u < 0x7F) {
      const std::size_t n = widen_ascii(p, static_cast<std::size_t>(end - p), q);
      p += n;
      q += n;
    }
    if (p == end) break;
    const unsigned char b0 = *p;
    if (b0 == 0) {
      if (mode.reject_nul) return fail("NUL character");
      *q++ = 0;
      ++p;
      continue;
    }
    // The three-byte form whose lead allows neither an overlong form nor a
    // surrogate (all of it but E0 and ED), most of Japanese text, decoded
    // here; the rest, with its rarer checks, by read_utf8_sequence.
    // Such characters come in words: the next is tested here, not after
    // the tests above.
    const auto three_byte = [&p, end] {
      if (end - p < 3) return false;
      std::uint16_t tail;  // both continuation bytes tested as one
      std::memcpy(&tail, p + 1, 2);
      return *p - 0xE1u < 0x0F && *p != 0xED && (tail & 0xC0C0) == 0x8080;
    };
    if (three_byte()) {
      do {
        *q++ = static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        p += 3;
      } while (p != end && three_byte());
      continue;
    }
    // The four-byte form (emoji and the other planes), when neither overlong
    // nor beyond U+10FFFF; the checks of the rest stay with read_utf8_sequence.
    if (b0 >= 0xF0 && b0 <= 0xF4 && end - p >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 &&
        (p[3] & 0xC0) == 0x80) {
      const char32_t c = (char32_t{b0 & 0x07u} << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        q = put_code_point(q, c);
        p += 4;
        continue;
      }
    }
    const utf8_sequence seq = read_utf8_sequence(std::string_view(reinterpret_cast<const char*>(p), end - p));
    if (seq.truncated) return mode.final ? fail("truncated UTF-8 sequence") : stop(std::nullopt);
    if (seq.length == 0) return fail("invalid UTF-8");
    q = put_code_point(q, seq.code_point);
    p += seq.length;
  }
  return stop(std::nullopt);
}

step_result decode_utf16_step(std::string_view bytes, bool big_endian, decode_mode mode, wide_buffer& out) {
  const std::size_t n = bytes.size();
  auto unit_at = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  };
  char16_t* const out_begin = out.room(n / 2);
  char16_t* q = out_begin;
  std::size_t i = 0;
  auto stop = [&](std::optional<decode_error> error) {
    out.commit(static_cast<std::size_t>(q - out_begin));
    return step_result{i, std::move(error)};
  };
  auto fail = [&](const char* reason) { return stop(decode_error{i, reason}); };
  for (; i + 1 < n; i += 2) {
    const char16_t u = unit_at(i);
    if (is_high_surrogate(u)) {
      if (i + 3 >= n) {
        if (!mode.final) return stop(std::nullopt);
        return fail("unpaired surrogate in UTF-16");
      }
      if (!is_low_surrogate(unit_at(i + 2))) return fail("unpaired surrogate in UTF-16");
      *q++ = u;
      *q++ = unit_at(i + 2);
      i += 2;
    } else if (is_low_surrogate(u)) {
      return fail("unpaired surrogate in UTF-16");
    } else if (u == 0 && mode.reject_nul) {
      return fail("NUL character");
    } else {
      *q++ = u;
    }
  }
  if (i < n && mode.final) return fail("odd number of bytes in UTF-16");
  return stop(std::nullopt);
}

}  // namespace

std::optional<decode_error> decode_utf8(std::string_view bytes, wide_string& out) {
  string_room room(out);
  return decode_utf8_step(bytes, {true, false}, room).error;
}

std::optional<decode_error> text_decoder::feed(std::string_view bytes) { return run(bytes, false); }

std::optional<decode_error> text_decoder::finish() { return run({}, true); }

std::optional<decode_error> text_decoder::run(std::string_view bytes, bool final) {
  if (encoding_ == encoding::unknown) {
    // The byte order mark needs up to three bytes before anything decodes.
    const std::size_t take = std::min(bytes.size(), 3 - pending_.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    const std::string_view head = pending_;
    if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
      encoding_ = head[0] == '\xFF' ? encoding::utf16le : encoding::utf16be;
      bom_ = 2;
    } else if (head == "\xEF\xBB\xBF") {
      encoding_ = encoding::utf8;
      bom_ = 3;
    } else if (!final && head.size() < 3 &&
               (std::string_view("\xEF\xBB\xBF").starts_with(head) || head == "\xFF" || head == "\xFE")) {
      return std::nullopt;  // could still be a mark
    } else {
      encoding_ = encoding::utf8;
    }
    pending_.erase(0, bom_);
    offset_ = bom_;
  }
  // A sequence left incomplete by the last piece, completed with this one's head.
  if (!pending_.empty()) {
    const std::size_t carried = pending_.size();
    const std::size_t take = std::min(bytes.size(), std::size_t{4});
    std::string head = pending_;
    head.append(bytes.substr(0, take));
    const step_outcome r = step(head, final && take == bytes.size());
    if (r.error) return decode_error{offset_ + r.error->byte_offset, r.error->reason};
    if (r.consumed < carried) {  // still incomplete: the piece was shorter than the sequence
      offset_ += r.consumed;
      pending_ = head.substr(r.consumed);
      return std::nullopt;
    }
    bytes.remove_prefix(r.consumed - carried);
    offset_ += r.consumed;
    pending_.clear();
  }
  const step_outcome r = step(bytes, final);
  if (r.error) return decode_error{offset_ + r.error->byte_offset, r.error->reason};
  offset_ += r.consumed;
  pending_.assign(bytes.substr(r.consumed));
  return std::nullopt;
}

text_decoder::step_outcome text_decoder::step(std::string_view bytes, bool final) {
  const decode_mode mode{final, true};
  const step_result r = encoding_ == encoding::utf8
                            ? decode_utf8_step(bytes, mode, out_)
                            : decode_utf16_step(bytes, encoding_ == encoding::utf16be, mode, out_);
  return {r.consumed, r.error};
}

namespace {

// Appends what `bytes` hold, repaired; returns the start of a sequence cut
// off at the end, which is left unread unless `final`.
std::string_view repair_utf8_step(std::string_view bytes, bool final, wide_string& out) {
  while (!bytes.empty()) {
    const utf8_sequence seq = read_utf8_sequence(bytes);
    if (seq.truncated && !final) return bytes;
    if (seq.length == 0) {
      out += u'\uFFFD';
      bytes.remove_prefix(1);
      continue;
    }
    char16_t units[2];
    out.append(units, put_code_point(units, seq.code_point));
    bytes.remove_prefix(seq.length);
  }
  return {};
}

}  // namespace

wide_string repair_utf8(std::string_view bytes) {
  wide_string out;
  repair_utf8_step(bytes, true, out);
  return out;
}

void decode_utf8_for_display(std::string& carry, std::string_view bytes, wide_string& out) {
  std::string joined;
  if (!carry.empty()) {
    joined = std::move(carry) + std::string(bytes);
    bytes = joined;
  }
  carry.assign(repair_utf8_step(bytes, false, out));
}

wide_string from_utf8(std::string_view text) {
  wide_string out;
  if (auto error = decode_utf8(text, out)) throw std::invalid_argument(error->reason);
  return out;
}

}  // namespace tintweave
