#include "richtext/text_writer.hpp"

#include <gtest/gtest.h>

#include "make_document.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;

TEST(richtext_text, writes_each_break_as_the_chosen_line_end) {
  document doc;
  fill(doc, {{u"a\r\nb\rc", rendered()}, {u"\nd\r\n", rendered(cfe_bold)}});
  EXPECT_EQ(write_text(doc, line_end::lf), "a\nb\nc\nd\n");
  EXPECT_EQ(write_text(doc, line_end::crlf), "a\r\nb\r\nc\r\nd\r\n");
}

TEST(richtext_text, writes_utf8_and_keeps_a_pair_split_across_formats_whole) {
  document doc;
  fill(doc, {{u"\u8D64\xD83D", rendered()}, {u"\xDE00!", rendered(cfe_bold)}, {u"\xDC00", rendered()}});
  EXPECT_EQ(write_text(doc, line_end::lf), "\xE8\xB5\xA4\xF0\x9F\x98\x80!\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tintweave::richtext
