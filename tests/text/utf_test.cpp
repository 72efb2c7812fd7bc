#include "text/utf.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "text/surrogates.hpp"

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
                      utf8_case{"three-byte leads beside E0 and ED", "\xE1\x80\x80\xEC\xBF\xBF\xEE\x80\x80\xEF\xBF\xBF",
                                std::nullopt},
                      utf8_case{"three bytes, second not a continuation", "\xE8\x41\x80", 0},
                      utf8_case{"three bytes, third not a continuation", "a\xE8\xB5\x41", 1},
                      utf8_case{"lone continuation byte", "ab\x80", 2}, utf8_case{"overlong slash", "x\xC0\xAF", 1},
                      utf8_case{"overlong three bytes", "\xE0\x80\xAF", 0},
                      utf8_case{"overlong four bytes", "ab\xF0\x8F\xBF\xBF", 2},
                      utf8_case{"four bytes, last not a continuation", "\xF0\x9F\x98\x41", 0},
                      utf8_case{"encoded surrogate", "\xED\xA0\x80", 0},
                      utf8_case{"beyond U+10FFFF", "\xF4\x90\x80\x80", 0}, utf8_case{"F5 lead", "\xF5\x80\x80\x80", 0},
                      utf8_case{"lead then ASCII", "ab\xE9z", 2}, utf8_case{"truncated at the end", "abc\xE8\xB5", 3}));

// Plain ASCII is decoded many bytes at a time; what ends such a group may
// stand at any place of it, or in the shorter tail after the last group.
TEST(decode_utf8, long_ascii_with_others_at_every_place) {
  const std::pair<std::string, std::u16string> others[] = {{"\xC3\xA9", u"\u00E9"},
                                                           {"\xE8\xB5\xA4", u"\u8D64"},
                                                           {"\xF0\x9F\x98\x80", u"\U0001F600"},
                                                           {std::string(1, '\0'), std::u16string(1, u'\0')},
                                                           {"\x7F", u"\x7F"}};
  for (std::size_t at = 0; at <= 40; ++at) {
    for (const auto& [bytes, text] : others) {
      std::string in(40, 'a');
      in.insert(at, bytes);
      std::u16string expected(40, u'a');
      expected.insert(at, text);
      wide_string out;
      EXPECT_FALSE(decode_utf8(in, out)) << "at " << at;
      EXPECT_EQ(out, expected) << "at " << at;
    }
    std::string invalid(40, 'a');
    invalid.insert(at, "\x80");
    wide_string out;
    const auto error = decode_utf8(invalid, out);
    ASSERT_TRUE(error) << "at " << at;
    EXPECT_EQ(error->byte_offset, at);
    std::string nul(40, 'a');
    nul.insert(at, 1, '\0');
    wide_buffer decoded;
    text_decoder decoder(decoded);
    const auto nul_error = decoder.feed(nul);
    ASSERT_TRUE(nul_error) << "at " << at;
    EXPECT_EQ(nul_error->byte_offset, at);
  }
}

// Encoding takes ASCII sixteen units at a time, and a shorter tail four at
// a time; a text of 4 to 16 units, when all ASCII, as its first and last
// four or eight, which overlap, and any other text of up to 16 a unit at a
// time until a form other than ASCII and three bytes: a unit beyond ASCII (or one just past it,
// U+0080, and those a test of the low byte alone would take, U+0100 and
// U+FF00) may end either at any place, in texts of any length, and DEL
// shows that each ASCII unit lands in its place. The three-byte form is
// tested first, by its bounds either side of the surrogates, which stay
// U+FFFD.
TEST(encode_utf8, short_and_long_ascii_with_others_at_every_place) {
  const std::pair<std::u16string, std::string> others[] = {
      {u"\x7F", "\x7F"},           {u"\u0100", "\xC4\x80"},     {u"\uFF00", "\xEF\xBC\x80"},
      {u"\u0080", "\xC2\x80"},     {u"\u00FF", "\xC3\xBF"},     {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"}, {u"\u8D64", "\xE8\xB5\xA4"}, {u"\uD7FF", "\xED\x9F\xBF"},
      {u"\uE000", "\xEE\x80\x80"}, {u"\uFFFF", "\xEF\xBF\xBF"}, {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\xD800", "\xEF\xBF\xBD"}, {u"\xDFFF", "\xEF\xBF\xBD"}};
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const auto& [text, bytes] : others) {
        std::u16string in(length, u'a');
        in.insert(at, text);
        std::string expected(length, 'a');
        expected.insert(at, bytes);
        EXPECT_EQ(to_utf8(in), expected) << "length " << length << ", at " << at;
      }
    }
  }
}

TEST(append_utf8, appends_and_replaces_lone_surrogates) {
  std::string out = "head:";
  append_utf8(out, u"\u00E9\U0001F600");
  append_utf8(out, wide_view(u"\xDC00\xD800", 2));
  EXPECT_EQ(out, "head:\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Plain ASCII goes in blocks of sixteen units (eight without SSE2); a
// character beyond it, a pair or DEL may stand at any place of a block, or
// a pair across two, and round trips all the same. U+0080, U+0100 and
// U+FF00 are the units a test of the low byte alone, or a saturating
// narrowing, would take for ASCII.
TEST(append_utf8, round_trips_long_ascii_with_others_at_every_place) {
  for (const std::u16string other :
       {u"\u00E9", u"\U0001F600", u"\x7F", u"\u8D64", u"\u0080", u"\u0100", u"\uFF00", u"\u00E9\u8D64"}) {
    for (std::size_t at = 0; at <= 34; ++at) {
      std::u16string text(40, u'a');
      text.insert(at, other);
      std::string out;
      append_utf8(out, text);
      EXPECT_EQ(from_utf8(out), text) << "at " << at;
    }
  }
}

// The streaming decoder must give what one call over the whole input gives,
// wherever the input is cut into pieces: every sequence and the byte order
// mark cut at every point, and each error found at the same byte.
struct stream_case {
  const char* name;
  std::string bytes;
  std::u16string text;                  // when valid
  std::optional<std::size_t> error_at;  // none: valid
  const char* reason = "";
};

void PrintTo(const stream_case& c, std::ostream* os) { *os << c.name; }

class text_decoder_cases : public ::testing::TestWithParam<stream_case> {};

TEST_P(text_decoder_cases, every_split_gives_the_whole_result) {
  const stream_case& c = GetParam();
  for (std::size_t cut1 = 0; cut1 <= c.bytes.size(); ++cut1) {
    for (std::size_t cut2 = cut1; cut2 <= c.bytes.size(); ++cut2) {
      wide_buffer out;
      text_decoder decoder(out);
      std::optional<decode_error> error = decoder.feed(std::string_view(c.bytes).substr(0, cut1));
      if (!error) error = decoder.feed(std::string_view(c.bytes).substr(cut1, cut2 - cut1));
      if (!error) error = decoder.feed(std::string_view(c.bytes).substr(cut2));
      if (!error) error = decoder.finish();
      const std::string where = "cut at " + std::to_string(cut1) + ", " + std::to_string(cut2);
      ASSERT_EQ(error.has_value(), c.error_at.has_value()) << where << ": " << (error ? error->reason : "valid");
      if (error) {
        EXPECT_EQ(error->byte_offset, *c.error_at) << where;
        EXPECT_EQ(error->reason, c.reason) << where;
      } else {
        EXPECT_EQ(out.view(), c.text) << where;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    pieces, text_decoder_cases,
    ::testing::Values(
        stream_case{"utf8",
                    "a\xE8\xB5\xA4\xF0\x9F\x98\x80"
                    "z",
                    u"a\u8D64\U0001F600z", std::nullopt},
        stream_case{"utf8_mark", "\xEF\xBB\xBFx\xC3\xA9", u"x\u00E9", std::nullopt},
        stream_case{"utf16le_mark", std::string("\xFF\xFEx\0\x3D\xD8\x00\xDE", 8), u"x\U0001F600", std::nullopt},
        stream_case{"utf16be_mark", std::string("\xFE\xFF\0x\xD8\x3D\xDE\x00", 8), u"x\U0001F600", std::nullopt},
        stream_case{"empty", "", u"", std::nullopt}, stream_case{"only_a_mark", "\xEF\xBB\xBF", u"", std::nullopt},
        stream_case{"part_of_a_mark", "\xEF\xBB", u"", 0, "truncated UTF-8 sequence"},
        stream_case{"invalid_after_text",
                    "abc\xFF"
                    "def",
                    u"", 3, "invalid UTF-8"},
        stream_case{"nul_in_utf8", std::string("ab\0c", 4), u"", 2, "NUL character"},
        // Long ASCII stretches go eight bytes at a time; what ends one may
        // stand anywhere in such a group.
        stream_case{"long_ascii_around_others",
                    "\x01\x7F"
                    "cdefghijklmnopq\xC3\xA9rstuvwxyz0123456789",
                    u"\x01\x7F"
                    "cdefghijklmnopq\u00E9rstuvwxyz0123456789",
                    std::nullopt},
        stream_case{"nul_inside_a_long_stretch", std::string("abcdefghijk\0mnopqrstu", 21), u"", 11, "NUL character"},
        stream_case{"invalid_inside_a_long_stretch", "abcdefghijklm\x80nopqrstu", u"", 13, "invalid UTF-8"},
        stream_case{"first_error_wins", std::string("a\xC0\0", 3), u"", 1, "invalid UTF-8"},
        stream_case{"truncated_at_the_end", "ab\xE8\xB5", u"", 2, "truncated UTF-8 sequence"},
        stream_case{"nul_in_utf16",
                    std::string("\xFF\xFE"
                                "a\0\0\0",
                                6),
                    u"", 4, "NUL character"},
        stream_case{"lone_high_surrogate_at_the_end",
                    std::string("\xFF\xFE"
                                "a\0\x3D\xD8",
                                6),
                    u"", 4, "unpaired surrogate in UTF-16"},
        stream_case{"lone_high_surrogate_before_text",
                    std::string("\xFF\xFE"
                                "a\0\x3D\xD8"
                                "b\0",
                                8),
                    u"", 4, "unpaired surrogate in UTF-16"},
        stream_case{"lone_low_surrogate", std::string("\xFE\xFF\xDE\x00", 4), u"", 2, "unpaired surrogate in UTF-16"},
        stream_case{"odd_utf16", std::string("\xFE\xFF\0a\0", 5), u"", 4, "odd number of bytes in UTF-16"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every way of cutting the bytes in two gives the same characters, and a
// byte that starts no sequence shows as U+FFFD without losing what follows.
TEST(decode_utf8_for_display, any_cut_and_invalid_bytes) {
  const std::string bytes = "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80\xFF\xC3(z";
  const wide_string expected = u"a\u00E9\u3042\U0001F600\uFFFD\uFFFD(z";
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    std::string carry;
    wide_string out;
    decode_utf8_for_display(carry, std::string_view(bytes).substr(0, cut), out);
    decode_utf8_for_display(carry, std::string_view(bytes).substr(cut), out);
    EXPECT_EQ(out, expected) << "cut at " << cut;
    EXPECT_TRUE(carry.empty());
  }
  std::string carry;
  wide_string out;
  decode_utf8_for_display(carry, "x\xE3\x81", out);
  EXPECT_EQ(out, u"x");
  EXPECT_EQ(carry, "\xE3\x81") << "a sequence cut off at the end waits for the rest";
}

// One U+FFFD for each byte that starts no valid sequence, and nothing valid
// lost around it.
TEST(repair_utf8, each_invalid_byte_is_one_replacement) {
  const std::pair<std::string, wide_string> cases[] = {
      {"caf\xC3\xA9-\xFF.txt", u"caf\u00E9-\uFFFD.txt"},
      {"\xF0\x9F\x98\x80\xE3\x81\x82", u"\U0001F600\u3042"},
      {"a\xE3\x81", u"a\uFFFD\uFFFD"},            // cut off at the end
      {"\xC0\x80", u"\uFFFD\uFFFD"},              // overlong
      {"\xED\xA0\x80z", u"\uFFFD\uFFFD\uFFFDz"},  // a surrogate encoded
      {"\xE3\x81(\xC3", u"\uFFFD\uFFFD(\uFFFD"},  // a lead byte whose sequence breaks off
      {std::string("a\0b", 3), wide_string(u"a\0b", 3)},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(repair_utf8(bytes), expected) << bytes;
  }
}

TEST(head_length, never_ends_inside_a_pair) {
  const wide_view text = u"ab\U0001F600c";  // a, b, high, low, c
  EXPECT_EQ(head_length(text, 2), 2u);
  EXPECT_EQ(head_length(text, 3), 2u) << "the high half stays with its low half";
  EXPECT_EQ(head_length(text, 4), 4u);
  EXPECT_EQ(head_length(text, 9), 5u);
}

// The decoder's text grows as it is fed, unreserved: every unit written
// before the room moved is kept.
TEST(text_decoder, grows_over_many_pieces) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += i % 3 == 0 ? "a\xE8\xB5\xA4" : (i % 3 == 1 ? "\xF0\x9F\x98\x80z" : "\r\n");
  wide_string expected;
  ASSERT_FALSE(decode_utf8(bytes, expected));
  wide_buffer out;
  text_decoder decoder(out);
  for (std::size_t at = 0; at < bytes.size(); at += 7)
    ASSERT_FALSE(decoder.feed(std::string_view(bytes).substr(at, 7)));
  ASSERT_FALSE(decoder.finish());
  EXPECT_EQ(out.view(), expected);
}

}  // namespace
