/*
 * Checks the format a text run starts from and how tag nodes alter it in place. apply_tag_format
 * takes a node and a char_format by reference: a start node returns true and may change the
 * effects or the colour, while the other nodes tried return false and leave the record alone.
 * Passing one record through several calls therefore models nested tags. The expected values are
 * raw numbers rather than named constants, so a changed constant shows up here.
 */
#include "render/tag_format.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tintweave;

TEST(base_char_format, values) {
  const char_format f = base_char_format();
  EXPECT_EQ(f.cbSize, 116u);
  EXPECT_EQ(f.dwMask, 0xC800000Fu);
  EXPECT_EQ(f.dwEffects, 0u);
  EXPECT_EQ(f.yHeight, 280);
  EXPECT_EQ(f.crTextColor, 0u);
  EXPECT_EQ(f.bCharSet, 1u);
  char_format zero{};
  zero.cbSize = f.cbSize, zero.dwMask = f.dwMask, zero.yHeight = f.yHeight, zero.bCharSet = f.bCharSet;
  EXPECT_TRUE(f == zero) << "every other member is zero";
}

TEST(apply_tag_format, effects_accumulate_and_mask_stays) {
  const node i = node::start(node_kind::i);
  const node u = node::start(node_kind::u);
  const node b = node::start(node_kind::b);
  const node s = node::start(node_kind::s);
  char_format f = base_char_format();
  EXPECT_TRUE(apply_tag_format(i, f));
  EXPECT_TRUE(apply_tag_format(u, f));
  EXPECT_TRUE(apply_tag_format(b, f));
  // Italic 2, underline 4 and bold 1 combine by OR to 7, so a later tag must not clear an earlier
  // one's bit.
  EXPECT_EQ(f.dwEffects, 0x7u);
  EXPECT_EQ(f.dwMask, 0xC800000Fu);
  const char_format once = f;
  EXPECT_TRUE(apply_tag_format(b, f));
  EXPECT_TRUE(f == once) << "applying b twice equals once";

  char_format struck = base_char_format();
  EXPECT_TRUE(apply_tag_format(s, struck));
  EXPECT_EQ(struck.dwEffects, 0x8u);
}

TEST(apply_tag_format, colour_replaces_and_absent_colour_keeps) {
  node red = node::start(node_kind::font);
  // Colours are 0x00BBGGRR, so 0x000000FF is full red and 0x00008000 is half-strength green.
  red.set_color(0x000000FF);
  node green = node::start(node_kind::font);
  green.set_color(0x00008000);
  const node none = node::start(node_kind::font);
  char_format f = base_char_format();
  EXPECT_TRUE(apply_tag_format(red, f));
  EXPECT_EQ(f.crTextColor, 0x000000FFu);
  EXPECT_TRUE(apply_tag_format(green, f));
  EXPECT_EQ(f.crTextColor, 0x00008000u);
  const char_format before = f;
  EXPECT_TRUE(apply_tag_format(none, f));
  EXPECT_TRUE(f == before);
}

TEST(apply_tag_format, non_elements_change_nothing) {
  node negative = node::start(node_kind::font);
  negative.kind = -1;
  for (const node& n : {node::text_run(0, 1), node::end(), negative}) {
    char_format f = base_char_format();
    EXPECT_FALSE(apply_tag_format(n, f)) << "kind " << n.kind;
    const char_format base = base_char_format();
    EXPECT_TRUE(f == base) << "kind " << n.kind;
  }
}

}  // namespace
