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

// Halves of a pair in runs of two formats are each lone, as in every writer;
// a pair within a run is one character.
TEST(richtext_text, writes_utf8_and_each_half_of_a_pair_split_across_formats_as_u_fffd) {
  document doc;
  fill(doc, {{u"\u8D64\xD83D", rendered()}, {u"\xDE00!\U0001F600", rendered(cfe_bold)}, {u"\xDC00", rendered()}});
  EXPECT_EQ(write_text(doc, line_end::lf), "\xE8\xB5\xA4\xEF\xBF\xBD\xEF\xBF\xBD!\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tintweave::richtext
