/*
 * Turns integers into decimal text and wide text into UTF-8.
 */
#include "console/console_writer.hpp"

#include <charconv>

#include "text/utf.hpp"

namespace tintweave {

console_writer& console_writer::operator<<(std::int64_t number) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room for every
  // number.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  write_narrow(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  return *this;
}

void string_console::write_wide(wide_view text) { append_utf8(this->text, text); }

}  // namespace tintweave
