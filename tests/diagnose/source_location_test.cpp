#include "diagnose/source_location.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "diagnose/source_excerpt.hpp"
#include "tests/support/test_text.hpp"
#include "text/surrogates.hpp"
#include "text/visible_text.hpp"

namespace {

using namespace tintweave;
using namespace tintweave::diagnose;

struct location_case {
  const char* name;
  const char16_t* text;
  std::size_t offset;
  std::size_t line;
  std::size_t column;
};

TEST(source_location, lines_end_at_lf_cr_lf_and_a_lone_cr_and_columns_count_characters) {
  const location_case cases[] = {
      {"start", u"abc", 0, 1, 1},
      {"end of the text", u"abc", 3, 1, 4},
      {"after LF", u"a\nb", 2, 2, 1},
      {"after CR LF", u"a\r\nb", 3, 2, 1},
      {"the LF of a CR LF pair is still on its line", u"a\r\nb", 2, 1, 3},
      {"after a lone CR", u"a\rb", 2, 2, 1},
      {"CR CR LF is two breaks", u"\r\r\nx", 3, 3, 1},
      {"LF CR is two breaks", u"\n\rx", 2, 3, 1},
      {"a surrogate pair is one column", u"\U0001F600x", 2, 1, 2},
      {"a lone surrogate is one column", u"\xD800x", 1, 1, 2},
      {"a tab is one column", u"\t\tx", 2, 1, 3},
  };
  for (const auto& c : cases) {
    const source_location at = locate(c.text, c.offset);
    EXPECT_EQ(at.line, c.line) << c.name;
    EXPECT_EQ(at.column, c.column) << c.name;
  }
}

TEST(source_location, cursor_agrees_with_one_shot_lookups) {
  const wide_string text = u"a\r\n\u8D64\rb\nc\U0001F600d";
  location_cursor cursor(text);
  for (std::size_t offset = 0; offset <= text.size(); ++offset) {
    const source_location a = cursor.locate(offset);
    const source_location b = locate(text, offset);
    EXPECT_EQ(a.line, b.line) << offset;
    EXPECT_EQ(a.column, b.column) << offset;
  }
}

TEST(source_location, characters_count_a_pair_once) {
  EXPECT_EQ(count_characters(u""), 0u);
  EXPECT_EQ(count_characters(u"a\r\n"), 3u);
  EXPECT_EQ(count_characters(u"\U0001F600\U0001F600"), 2u);
  EXPECT_EQ(count_characters(u"\xDC00\xD800"), 2u) << "a low surrogate before a high one is no pair";
}

// A line of megabytes is shown as a window around the column, never whole.
TEST(source_excerpt, a_very_long_line_shows_a_window) {
  const wide_string line = wide_string(5'000'000, u'x') + u"/" + wide_string(5'000'000, u'y');
  const std::string shown = source_excerpt(line, 5'000'000);
  EXPECT_LT(shown.size(), 2 * (excerpt_width + 10));
  EXPECT_EQ(shown.rfind("  ...x", 0), 0u) << shown;
  EXPECT_NE(shown.find("x/y"), std::string::npos) << shown;
  const auto caret_line = shown.substr(shown.find('\n') + 1);
  EXPECT_EQ(caret_line.find('^'), shown.find('/')) << "the caret stands under the '/'";
}

TEST(source_excerpt, names_in_messages_are_cut_and_show_controls) {
  EXPECT_EQ(printable(u"a\x1b"
                      u"b"),
            "a<U+001B>b");
  EXPECT_EQ(printable(wide_string(100, u'n'), 5), "nnnnn...");
  EXPECT_EQ(printable(u"\U0001F600\U0001F600", 2), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
}

// Every bidirectional control and invisible format character, the line and
// paragraph separators and a lone surrogate are shown by their code, in an
// excerpt and in a quoted name, so none can hide itself or move the line away
// from the caret; their neighbours in the code charts stay as they are.
TEST(source_excerpt, bidirectional_and_invisible_characters_are_shown_by_their_code) {
  const struct {
    char16_t first;
    char16_t last;
  } hidden[] = {{0x061C, 0x061C}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x2064},
                {0x2066, 0x2069}, {0xD800, 0xD800}, {0xDFFF, 0xDFFF}, {0xFEFF, 0xFEFF}};
  // Strings grown from the left (a literal + a temporary) make GCC 12 warn
  // falsely (-Wrestrict): these are built by appending.
  const auto around = [](char16_t c) {
    wide_string text = u"a";
    text += c;
    return text + u"b/c";
  };
  for (const auto& r : hidden) {
    for (char16_t c = r.first; c <= r.last; ++c) {
      char code[12];
      std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
      const wide_string text = around(c);
      EXPECT_EQ(source_excerpt(text, 3), std::string("  a") + code + "b/c\n" + std::string(4 + 8, ' ') + "^\n") << code;
      EXPECT_EQ(printable(text), std::string("a") + code + "b/c") << code;
    }
  }
  for (const char16_t c : {u'\u061B', u'\u200A', u'\u2027', u'\u2070', u'\uFEFC'}) {
    const wide_string text = around(c);
    EXPECT_EQ(source_excerpt(text, 3), "  " + tintweave::testing::u8(text) + "\n     ^\n") << static_cast<unsigned>(c);
  }
}

// The diagnostics show by its code exactly what every message hides, the
// class that file names are quoted by too (tab aside: the caret line keeps it).
TEST(source_excerpt, shows_by_code_exactly_the_characters_hidden_in_messages) {
  for (char32_t c = 1; c <= 0x10FFFF; ++c) {
    if (c == U'\t') continue;
    const wide_string text =
        c > 0xFFFF ? wide_string{high_surrogate_of(c), low_surrogate_of(c)} : wide_string(1, static_cast<char16_t>(c));
    ASSERT_EQ(printable(text) == code_notation(c), is_hidden_in_messages(c)) << static_cast<unsigned>(c);
  }
}

}  // namespace
