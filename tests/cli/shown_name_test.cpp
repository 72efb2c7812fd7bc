#include "cli/shown_name.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "text/utf.hpp"

namespace {

using tintweave::cli::shown_name;

std::string utf8_of(char16_t c) { return tintweave::to_utf8(std::u16string(1, c)); }

// A name that holds a bidirectional control or an invisible format character
// is quoted with that character as \uXXXX, as the C1 controls are: it could
// otherwise hide itself or reorder the name in a message.
TEST(shown_name, quotes_bidirectional_and_invisible_characters_by_their_code) {
  const struct {
    char16_t first;
    char16_t last;
  } hidden[] = {{0x061C, 0x061C}, {0x200B, 0x200F}, {0x202A, 0x202E},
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
  for (const char16_t c : {u'\u061B', u'\u200A', u'\u2010', u'\u2070', u'\uFEFC'}) {
    const std::string name = "a" + utf8_of(c) + "b.txt";
    EXPECT_EQ(shown_name(name), name) << static_cast<unsigned>(c);
  }
}

}  // namespace
