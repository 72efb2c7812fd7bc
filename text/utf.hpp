#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/wide_string.hpp"

namespace tintweave {

// Appends `text` as UTF-8. A surrogate pair becomes one 4-byte sequence; a
// lone surrogate (the edit box can hold one) becomes U+FFFD.
void append_utf8(std::string& out, wide_view text);
std::string to_utf8(wide_view text);

// Where and why a byte sequence is not valid text.
struct decode_error {
  std::size_t byte_offset;  // offset in bytes from the start of the input
  std::string reason;       // one short phrase, e.g. "invalid UTF-8"
};

// Strict decoders: overlong forms, surrogates encoded in UTF-8, code points
// beyond U+10FFFF, truncated sequences and unpaired surrogates are errors.
std::optional<decode_error> decode_utf8(std::string_view bytes, wide_string& out);
std::optional<decode_error> decode_utf16(std::string_view bytes, bool big_endian, wide_string& out);

// For text known to be valid (literals in tests and the built-in sample).
wide_string from_utf8(std::string_view text);

}  // namespace tintweave
