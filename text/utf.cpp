#include "text/utf.hpp"

#include <stdexcept>

namespace tintweave {
namespace {

bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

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

void put_utf16(wide_string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

}  // namespace

void append_utf8(std::string& out, wide_view text) {
  // Room for the worst case (three bytes a unit; a pair takes four for two),
  // written through a pointer and trimmed: the report and the trace pass
  // every character through here.
  const std::size_t old_size = out.size();
  out.resize(old_size + 3 * text.size());
  char* const start = out.data();
  char* p = start + old_size;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t u = text[i];
    if (u < 0x80) {
      *p++ = static_cast<char>(u);
      continue;
    }
    if (is_high_surrogate(u) && i + 1 < n && is_low_surrogate(text[i + 1])) {
      u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
      u = 0xFFFD;
    }
    p = put_code_point(p, u);
  }
  out.resize(static_cast<std::size_t>(p - start));
}

std::string to_utf8(wide_view text) {
  std::string out;
  out.reserve(text.size());
  append_utf8(out, text);
  return out;
}

std::optional<decode_error> decode_utf8(std::string_view bytes, wide_string& out) {
  out.reserve(out.size() + bytes.size());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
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
      return decode_error{i, "invalid UTF-8"};
    }
    for (std::size_t k = 1; k < len; ++k) {
      if (i + k == n) return decode_error{i, "truncated UTF-8 sequence"};
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return decode_error{i, "invalid UTF-8"};
      c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      return decode_error{i, "invalid UTF-8"};
    }
    put_utf16(out, c);
    i += len;
  }
  return std::nullopt;
}

std::optional<decode_error> decode_utf16(std::string_view bytes, bool big_endian, wide_string& out) {
  out.reserve(out.size() + bytes.size() / 2);
  const std::size_t n = bytes.size();
  auto unit_at = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  };
  std::size_t i = 0;
  for (; i + 1 < n; i += 2) {
    const char16_t u = unit_at(i);
    if (is_high_surrogate(u)) {
      if (i + 3 >= n || !is_low_surrogate(unit_at(i + 2))) {
        return decode_error{i, "unpaired surrogate in UTF-16"};
      }
      out.push_back(u);
      out.push_back(unit_at(i + 2));
      i += 2;
    } else if (is_low_surrogate(u)) {
      return decode_error{i, "unpaired surrogate in UTF-16"};
    } else {
      out.push_back(u);
    }
  }
  if (i < n) return decode_error{i, "odd number of bytes in UTF-16"};
  return std::nullopt;
}

wide_string from_utf8(std::string_view text) {
  wide_string out;
  if (auto error = decode_utf8(text, out)) throw std::invalid_argument(error->reason);
  return out;
}

}  // namespace tintweave
