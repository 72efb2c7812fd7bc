#include "cli/shown_name.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "text/surrogates.hpp"
#include "text/utf.hpp"
#include "text/visible_text.hpp"

namespace {

using tintweave::cli::shown_name;

std::string utf8_of(char32_t c) {
  if (c <= 0xFFFF) return tintweave::to_utf8(std::u16string(1, static_cast<char16_t>(c)));
  return tintweave::to_utf8(std::u16string{tintweave::high_surrogate_of(c), tintweave::low_surrogate_of(c)});
}

// A name that holds a bidirectional control, an invisible format character
// or a line or paragraph separator is quoted with that character as \uXXXX,
// as the C1 controls are: it could otherwise hide itself, reorder the name or
// break the message's line.
TEST(shown_name, quotes_bidirectional_and_invisible_characters_by_their_code) {
  const struct {
    char16_t first;
    char16_t last;
  } hidden[] = {{0x061C, 0x061C}, {0x200B, 0x200F}, {0x2028, 0x202E},
                {0x2060, 0x2064}, {0x2066, 0x2069}, {0xFEFF, 0xFEFF}};
  for (const auto& r : hidden) {
    for (char16_t c = r.first; c <= r.last; ++c) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      EXPECT_EQ(shown_name("a" + utf8_of(c) + "b.txt"), "\"a" + std::string(code) + "b.txt\"") << code;
    }
  }
  EXPECT_EQ(shown_name("\x85\xE2\x80\xAE"), "\"\\x85\\u202E\"") << "invalid bytes stay bytes";
  EXPECT_EQ(shown_name("\xC2\x85"), "\"\\u0085\"");
  for (const char16_t c : {u'\u061B', u'\u200A', u'\u2027', u'\u2070', u'\uFEFC'}) {
    const std::string name = "a" + utf8_of(c) + "b.txt";
    EXPECT_EQ(shown_name(name), name) << static_cast<unsigned>(c);
  }
}

// The name is quoted exactly for the characters that the diagnostics show by
// their code: one class for every message.
TEST(shown_name, quotes_exactly_the_characters_hidden_in_messages) {
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (tintweave::is_surrogate(c)) continue;  // no UTF-8 carries one
    ASSERT_EQ(shown_name("a" + utf8_of(c)).front() == '"', tintweave::is_hidden_in_messages(c))
        << static_cast<unsigned>(c);
  }
}

}  // namespace
