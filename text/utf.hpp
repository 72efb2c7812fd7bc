#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/wide_buffer.hpp"
#include "text/wide_string.hpp"

namespace tintweave {

// Appends `text` as UTF-8. A surrogate pair becomes one 4-byte sequence; a
// lone surrogate (the edit box can hold one) becomes U+FFFD.
void append_utf8(std::string& out, wide_view text);
// The most UTF-8 bytes any UTF-16 unit takes: three (a pair's four bytes
// are two bytes a unit).
inline constexpr std::size_t most_utf8_per_unit = 3;
// The same as append_utf8, written at `out`, which has room for
// most_utf8_per_unit bytes a unit; returns the end of what was written.
char* encode_utf8(wide_view text, char* out);
std::string to_utf8(wide_view text);

// Where and why a byte sequence is not valid text.
struct decode_error {
  std::size_t byte_offset;  // offset in bytes from the start of the input
  std::string reason;       // one short phrase, e.g. "invalid UTF-8"
};

// The UTF-8 sequence that starts `bytes` (not empty), read strictly: its
// length and code point; length 0 when it is not valid, and `truncated`
// when `bytes` ends inside a sequence that is valid so far.
struct utf8_sequence {
  std::size_t length;
  char32_t code_point;
  bool truncated;
};
utf8_sequence read_utf8_sequence(std::string_view bytes);

// A strict decoder: overlong forms, surrogates encoded in UTF-8, code points
// beyond U+10FFFF and truncated sequences are errors. (UTF-16 input comes
// with a byte order mark, through text_decoder.)
std::optional<decode_error> decode_utf8(std::string_view bytes, wide_string& out);

// Decodes markup bytes as they arrive, in pieces of any size, so that a bad
// byte is found as soon as it is read. A UTF-16 byte order mark (LE or BE)
// selects UTF-16; anything else is UTF-8, its mark dropped. Strict as the
// decoders above, and a NUL character is an error too (the edit box never
// holds one). Offsets count bytes from the start of the input, mark included.
class text_decoder {
 public:
  // Appends to `out`, which the caller may reserve.
  explicit text_decoder(wide_buffer& out) : out_(out) {}

  // The first error ends decoding: call neither again after one.
  std::optional<decode_error> feed(std::string_view bytes);
  // After the last piece: a sequence left incomplete is an error.
  std::optional<decode_error> finish();
  // Whether the bytes fed are UTF-8 with no mark: once finish() has found no
  // error, they are then exactly the UTF-8 form of the text.
  bool is_utf8_without_mark() const { return encoding_ == encoding::utf8 && bom_ == 0; }

 private:
  enum class encoding { unknown, utf8, utf16le, utf16be };
  struct step_outcome {
    std::size_t consumed;
    std::optional<decode_error> error;
  };
  std::optional<decode_error> run(std::string_view bytes, bool final);
  step_outcome step(std::string_view bytes, bool final);

  wide_buffer& out_;
  encoding encoding_ = encoding::unknown;
  std::size_t bom_ = 0;
  std::size_t offset_ = 0;  // bytes of the input decoded before pending_
  std::string pending_;     // the start of a sequence (or of the mark) not yet complete
};

// For bytes that should be UTF-8 but need not be (file names, options,
// console output): their characters, each byte that starts no valid
// sequence (one cut off at the end included) as one U+FFFD. Valid UTF-8
// comes back unchanged.
wide_string repair_utf8(std::string_view bytes);

// repair_utf8 for bytes in pieces cut anywhere: appends to `out`, and keeps
// a sequence cut off at the end in `carry`, which the next call takes first.
void decode_utf8_for_display(std::string& carry, std::string_view bytes, wide_string& out);

// For text known to be valid UTF-8 (our own writers' output, file names
// that came from UTF-16, literals in tests); throws std::invalid_argument
// otherwise.
wide_string from_utf8(std::string_view text);

}  // namespace tintweave
