/*
 * Tests the tree as a flat sequence of nodes: an element is its opening node, then its children,
 * then an end node. The builder tracks which elements are open, so new nodes and colours go to the
 * innermost one, and a root outside the sequence encloses them all. Some tests compare the text
 * that dump prints, others compare readings of live_allocations, where anything else allocated
 * between two readings and still held would shift the result.
 */
#include "tree/node.hpp"
#include "tree/element_kinds.hpp"
#include "tree/tree_builder.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/allocation_counter.hpp"
#include "tests/support/counting_console.hpp"
#include "tests/support/hand_tree.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::hand_tree;

// The tree's nodes in order.
std::vector<node> nodes(const tree_builder& tree) {
  std::vector<node> out;
  // The root is not among the nodes visited, only what was added below it.
  tree.for_each([&out](const node& n) { out.push_back(n); });
  return out;
}

// The kinds of the tree's nodes in order.
std::vector<std::int32_t> kinds(const tree_builder& tree) {
  std::vector<std::int32_t> out;
  tree.for_each([&out](const node& n) { out.push_back(n.kind); });
  return out;
}

// Names of one unit are found by a table of their own, the others by the
// rows: exact and case-sensitive either way.
TEST(element_kinds, a_tag_opens_its_row_and_no_other_name_opens_one) {
  const std::pair<wide_view, std::int32_t> names[] = {{u"font", node_kind::font},
                                                      {u"s", node_kind::s},
                                                      {u"b", node_kind::b},
                                                      {u"i", node_kind::i},
                                                      {u"u", node_kind::u},
                                                      {u"p", 0},
                                                      {u"S", 0},
                                                      {u"B", 0},
                                                      {u"\u8D64", 0},
                                                      {u"", 0},
                                                      {u"fonts", 0},
                                                      {u"bb", 0},
                                                      {u"Font", 0}};
  for (const auto& [name, kind] : names) {
    const element_kind* row = find_element_tag(name);
    // A missing row reads as kind 0, which is why the table gives 0 to the names that must find
    // nothing.
    EXPECT_EQ(row ? row->kind : 0, kind) << "name of " << name.size() << " units";
  }
}

TEST(tree_builder, starts_with_root_alone) {
  tree_builder tree;
  EXPECT_EQ(tree.depth(), 1u);
  EXPECT_EQ(tree.innermost().kind, node_kind::font);
  EXPECT_EQ(tree.root().kind, node_kind::font);
  EXPECT_FALSE(tree.root().color().has_value());
  EXPECT_TRUE(tree.empty());
}

TEST(tree_builder, root_is_never_closed) {
  tree_builder tree;
  // With the root alone open, a close must neither lower the depth nor add an end node.
  for (int i = 0; i < 3; ++i) tree.close_node();
  EXPECT_EQ(tree.depth(), 1u);
  EXPECT_EQ(tree.innermost().kind, node_kind::font);
  EXPECT_TRUE(tree.empty()) << "closing the root ends nothing";
}

TEST(tree_builder, an_element_is_its_start_its_children_and_its_end) {
  tree_builder tree(u"xyz");
  tree.open_element(node_kind::b);
  EXPECT_EQ(tree.depth(), 2u);
  EXPECT_EQ(tree.innermost().kind, node_kind::b);
  tree.add_text(0, 1);
  tree.open_element(node_kind::i);
  EXPECT_EQ(tree.innermost().kind, node_kind::i);
  tree.close_node();
  EXPECT_EQ(tree.innermost().kind, node_kind::b) << "closing returns to the enclosing element";
  tree.close_node();
  EXPECT_EQ(tree.depth(), 1u);
  tree.add_text(2, 1);
  tree.open_element(node_kind::u);  // left open: no end
  // The two ends in a row close i, then b. The last u has none because it is still open.
  EXPECT_EQ(kinds(tree), (std::vector<std::int32_t>{node_kind::b, node_kind::text, node_kind::i, node_kind::end,
                                                    node_kind::end, node_kind::text, node_kind::u}));
}

TEST(tree_builder, text_runs_are_stretches_of_the_source) {
  const wide_view source = u"a<b>\u8D64\r\n</b>";
  tree_builder tree(source);
  // The run starts after "a<b>", at offset 4, and covers three units: the character, CR and LF.
  // The builder takes the offsets as given and does not read the tags in the source.
  tree.add_text(4, 3);
  const node run = tree.front();
  EXPECT_EQ(run.kind, node_kind::text);
  EXPECT_EQ(run.offset(), 4u);
  EXPECT_EQ(run.length(), 3u);
  EXPECT_FALSE(run.color().has_value());
  EXPECT_EQ(run.text(tree.source()), u"\u8D64\r\n");
  EXPECT_EQ(run.text(tree.source()).data(), source.data() + 4) << "a view, not a copy";
  // Text and end are kinds of node too, but not elements, so open_element must refuse them like
  // numbers outside the elements.
  for (const std::int32_t kind : {node_kind::text, node_kind::end, 6, -1}) {
    EXPECT_THROW(tree.open_element(kind), std::invalid_argument) << kind;
  }
  EXPECT_EQ(tree.size(), 1u) << "a refused kind adds no node";
}

// A colour goes to the innermost open element, or the root, even after its
// first children; only a font shows it.
TEST(tree_builder, a_colour_reaches_an_element_with_children_and_only_a_font_keeps_it) {
  tree_builder tree(u"x");
  // Nothing is open yet, so this colour lands on the root. The later calls, with the font and then
  // the b innermost, must leave it blue.
  tree.set_innermost_color(make_colorref(0, 0, 255));
  tree.open_element(node_kind::font);
  tree.add_text(0, 1);
  tree.set_innermost_color(make_colorref(255, 0, 0));
  tree.open_element(node_kind::b);
  tree.set_innermost_color(make_colorref(0, 255, 0));
  EXPECT_EQ(tree.root().color(), make_colorref(0, 0, 255));
  EXPECT_EQ(tree.innermost().kind, node_kind::b);
  const std::vector<node> all = nodes(tree);
  // The font, its text and the b; the root's colour is read through root() instead.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].color(), make_colorref(255, 0, 0));
  EXPECT_EQ(all[1].text(tree.source()), u"x") << "the text run after it is untouched";
  EXPECT_FALSE(all[2].color().has_value()) << "a b has no colour";
}

TEST(node_dump, prints_parent_depth_before_each_child) {
  hand_tree hand;
  hand.open(node_kind::b).text(u"r\u00E9\r\n");
  string_console out;
  hand.tree.dump(out);
  // The run's own CR LF is printed as it stands, and the line end of the dump follows it, hence
  // the two line feeds at the end.
  EXPECT_EQ(out.text, "<font>\n0 : <b>\n1 : text : r\u00E9\r\n\n");
}

TEST(node_dump, element_lines) {
  hand_tree hand;
  // The second font is opened without a colour, so its line has no colour part. Each element is
  // closed before the next opens, which keeps every number at 0.
  hand.open_font(make_colorref(255, 0, 0)).close().open(node_kind::font).close();
  for (const std::int32_t kind : {node_kind::s, node_kind::b, node_kind::i, node_kind::u}) hand.open(kind).close();
  string_console out;
  hand.tree.dump(out);
  EXPECT_EQ(out.text, "<font>\n0 : <font>, color : (255, 0, 0)\n0 : <font>\n0 : <s>\n0 : <b>\n0 : <i>\n0 : <u>\n");
}

TEST(node_dump, depth_numbers_grow_with_nesting_and_text_stops) {
  hand_tree hand;
  hand.open(node_kind::i).open(node_kind::u).text(u"deep").close().text(u"mid").close().text(u"top");
  // Both elements are closed by now, so the colour goes to the root and shows in the first line,
  // although it was set after all the children were added.
  hand.tree.set_innermost_color(make_colorref(1, 2, 3));
  string_console out;
  hand.tree.dump(out);
  // The number counts the elements open around a node, leaving out the root: "deep" lies in i and
  // u and gets 2, "mid" follows the close of u and gets 1, "top" gets 0.
  EXPECT_EQ(out.text, "<font>, color : (1, 2, 3)\n0 : <i>\n1 : <u>\n2 : text : deep\n1 : text : mid\n0 : text : top\n");
}

// Taking the nodes from the front frees each block of them once it is used
// up, so that a reader's own allocations can take the room.
TEST(tree_builder, taking_the_nodes_frees_their_blocks_as_it_goes) {
  tree_builder tree(u"x");
  constexpr std::size_t count = 300'000;  // several blocks of nodes
  for (std::size_t i = 0; i < count; ++i) tree.add_text(0, 1);
  // The readings are only compared with each other, so the test does not depend on how many nodes
  // a block holds.
  const long full = tintweave::testing::live_allocations();
  for (std::size_t i = 0; i < count / 2; ++i) tree.pop_front();
  const long half = tintweave::testing::live_allocations();
  EXPECT_LT(half, full) << "half taken, a block is freed";
  for (std::size_t i = count / 2; i < count; ++i) tree.pop_front();
  EXPECT_TRUE(tree.empty());
  EXPECT_LT(tintweave::testing::live_allocations(), half) << "all taken, more are";
}

// take_each reads what front() and pop_front() would, across the blocks of
// both lists, and takes it all.
TEST(tree_builder, take_each_reads_every_node_in_order_and_empties_the_tree) {
  tree_builder tree(u"xy");
  for (std::size_t i = 0; i < 400'000; ++i) {
    // Each three steps make an element, its text and its end, one node a step. The last step,
    // 399,999, is a multiple of three, so the sequence finishes with an element left open.
    if (i % 3 == 0) tree.open_element(i % 2 ? node_kind::b : node_kind::font);
    if (i % 3 == 1) tree.add_text(i % 2, 1);
    if (i % 3 == 2) tree.close_node();
  }
  std::vector<std::pair<std::int32_t, std::size_t>> expected;
  tree.for_each([&expected](const node& n) { expected.emplace_back(n.kind, n.offset()); });
  const long full = tintweave::testing::live_allocations();
  std::vector<std::pair<std::int32_t, std::size_t>> taken;
  // Room for all the entries is taken before the next reading, so that filling the vector
  // allocates nothing while the tree is being emptied.
  taken.reserve(expected.size());
  const long reserved = tintweave::testing::live_allocations();
  tree.take_each([&](const node& n) { taken.emplace_back(n.kind, n.offset()); });
  EXPECT_TRUE(taken == expected);
  EXPECT_TRUE(tree.empty());
  // Reserved less full is what the vector itself holds. Taking that away leaves the tree's share,
  // which must have dropped below the reading made when it was full.
  EXPECT_LT(tintweave::testing::live_allocations() - (reserved - full), full) << "used-up blocks are freed";
}

// Deep and wide trees are dumped and freed without recursion; every
// allocation of the tree is released (and, under the sanitizer preset,
// exactly once).
TEST(tree_teardown, a_million_nested_elements) {
  // The inner scope destroys the tree and the console before the second reading, so the two counts
  // match only if everything they allocated was released.
  const long before = tintweave::testing::live_allocations();
  {
    tree_builder tree(u"leaf");
    for (int i = 0; i < 1000000; ++i) tree.open_element(i % 2 ? node_kind::b : node_kind::font);
    tree.add_text(0, 4);
    tintweave::testing::counting_console out;
    tree.dump(out);
    // One line for the root, a million for the elements and one for the text.
    EXPECT_EQ(out.lines, 1000002u);
    // The root counts as one level above the million open elements.
    EXPECT_EQ(tree.depth(), 1000001u);
  }
  EXPECT_EQ(tintweave::testing::live_allocations(), before);
}

TEST(tree_teardown, a_million_siblings) {
  const long before = tintweave::testing::live_allocations();
  {
    tree_builder tree(u"x");
    for (int i = 0; i < 1000000; ++i) tree.add_text(0, 1);
    EXPECT_EQ(tree.size(), 1000000u);
    // Text opens nothing, so the depth stays at the root's own level however many runs are added.
    EXPECT_EQ(tree.depth(), 1u);
  }
  EXPECT_EQ(tintweave::testing::live_allocations(), before);
}

}  // namespace
