/*
 * Feeds append_visible_utf8 a table of texts with control characters and compares what it appends
 * with the expected UTF-8, tabs and line breaks staying as they are.
 */
#include "text/visible_text.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tintweave;

TEST(append_visible_utf8, shows_controls_and_keeps_text_tabs_and_breaks) {
  const struct {
    std::u16string text;
    std::string shown;
  } cases[] = {
      {u"plain \u8D64 \U0001F600", "plain \xE8\xB5\xA4 \xF0\x9F\x98\x80"},
      {u"tab\tcr\rlf\ncrlf\r\n", "tab\tcr\rlf\ncrlf\r\n"},
      {u"\x1b]0;title\x07", "^[]0;title^G"},
      {u"\x1b[2J\x1b"
       u"c",
       "^[[2J^[c"},
      {std::u16string(u"nul\0end", 7), "nul^@end"},
      {u"\x0b\x0c\x1f\x7f", "^K^L^_^?"},
      {u"\x85\x9b"
       u"31m",
       "<U+0085><U+009B>31m"},
      {u"\xD800"
       u"x",
       "\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) {
    // Text already in the string shows that the function adds to it and leaves what was there.
    std::string out = "head:";
    append_visible_utf8(out, c.text);
    EXPECT_EQ(out, "head:" + c.shown);
  }
}

}  // namespace
