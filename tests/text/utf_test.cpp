#include "text/utf.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tintweave;

struct utf8_case {
  const char* name;
  std::string bytes;
  std::optional<std::size_t> error_at;  // none: valid
};

void PrintTo(const utf8_case& c, std::ostream* os) { *os << c.name; }

class utf8_cases : public ::testing::TestWithParam<utf8_case> {};

TEST_P(utf8_cases, decodes_or_reports_the_offset) {
  wide_string out;
  const auto error = decode_utf8(GetParam().bytes, out);
  ASSERT_EQ(error.has_value(), GetParam().error_at.has_value()) << (error ? error->reason : "valid");
  if (error) {
    EXPECT_EQ(error->byte_offset, *GetParam().error_at);
  } else {
    EXPECT_EQ(to_utf8(out), GetParam().bytes) << "round trip";
  }
}

INSTANTIATE_TEST_SUITE_P(
    strict, utf8_cases,
    ::testing::Values(utf8_case{"ascii", "plain", std::nullopt},
                      utf8_case{"two, three and four bytes", "\xC3\xA9\xE8\xB5\xA4\xF0\x9F\x98\x80", std::nullopt},
                      utf8_case{"highest code point", "\xF4\x8F\xBF\xBF", std::nullopt},
                      utf8_case{"lone continuation byte", "ab\x80", 2},
                      utf8_case{"overlong slash", "x\xC0\xAF", 1},
                      utf8_case{"overlong three bytes", "\xE0\x80\xAF", 0},
                      utf8_case{"encoded surrogate", "\xED\xA0\x80", 0},
                      utf8_case{"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
                      utf8_case{"F5 lead", "\xF5\x80\x80\x80", 0},
                      utf8_case{"lead then ASCII", "ab\xE9z", 2},
                      utf8_case{"truncated at the end", "abc\xE8\xB5", 3}));

TEST(decode_utf16, both_byte_orders_and_pairs) {
  wide_string le;
  wide_string be;
  EXPECT_FALSE(decode_utf16(std::string("a\0\x64\x8D\x3D\xD8\x00\xDE", 8), false, le));
  EXPECT_FALSE(decode_utf16(std::string("\0a\x8D\x64\xD8\x3D\xDE\x00", 8), true, be));
  EXPECT_EQ(le, u"a\u8D64\U0001F600");
  EXPECT_EQ(be, le);
}

TEST(decode_utf16, unpaired_surrogates_and_odd_length) {
  wide_string out;
  const auto lone_high = decode_utf16(std::string("a\0\x3D\xD8" "b\0", 6), false, out);
  ASSERT_TRUE(lone_high);
  EXPECT_EQ(lone_high->byte_offset, 2u);
  const auto lone_low = decode_utf16(std::string("\x00\xDE", 2), false, out);
  ASSERT_TRUE(lone_low);
  EXPECT_EQ(lone_low->byte_offset, 0u);
  const auto high_at_end = decode_utf16(std::string("\x3D\xD8", 2), false, out);
  ASSERT_TRUE(high_at_end);
  EXPECT_EQ(high_at_end->byte_offset, 0u);
  const auto odd = decode_utf16(std::string("a\0b", 3), false, out);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->byte_offset, 2u);
}

TEST(append_utf8, appends_and_replaces_lone_surrogates) {
  std::string out = "head:";
  append_utf8(out, u"\u00E9\U0001F600");
  append_utf8(out, wide_view(u"\xDC00\xD800", 2));
  EXPECT_EQ(out, "head:\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
