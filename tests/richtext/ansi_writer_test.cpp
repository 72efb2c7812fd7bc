/*
 * Pins the exact bytes write_ansi gives for a document of six runs: UTF-8 text, a line feed for
 * the break and an escape sequence wherever the visible style changes.
 */
#include "richtext/ansi_writer.hpp"

#include <gtest/gtest.h>

#include "make_document.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;

TEST(richtext_ansi, emits_a_whole_style_only_where_the_visible_format_changes) {
  char_format taller = rendered(cfe_bold | cfe_italic, 0x0000FF);
  taller.yHeight = 400;
  document doc;
  fill(doc, {{u"a", rendered()},
             {u"b", rendered(cfe_bold, 0x0000FF)},
             {u"c\r\n", rendered(cfe_bold | cfe_italic, 0x0000FF)},
             {u"d", taller},  // a terminal cannot show the height: no new sequence
             {u"e", rendered(cfe_underline | cfe_strikeout, 0x008000)},
             {u"\u8D64", rendered(cfe_autocolor)}});
  // Each sequence opens with 0, which resets the previous style; colour 0x0000FF, whose low byte
  // is red, becomes 255;0;0.
  EXPECT_EQ(write_ansi(doc),
            "a"  // black is the terminal's own colour
            "\x1b[0;1;38;2;255;0;0mb"
            "\x1b[0;1;3;38;2;255;0;0mc\nd"
            "\x1b[0;4;9;38;2;0;128;0me"
            "\x1b[0m\xE8\xB5\xA4"
            "\x1b[0m");
}

}  // namespace
}  // namespace tintweave::richtext
