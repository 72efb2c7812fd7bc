#include "tree/node.hpp"
#include "tree/tree_builder.hpp"

#include <gtest/gtest.h>

#include "tests/support/allocation_counter.hpp"
#include "tests/support/counting_console.hpp"
#include "tests/support/hand_tree.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::hand_tree;

TEST(tree_builder, starts_with_root_alone) {
  tree_builder tree;
  EXPECT_EQ(tree.depth(), 1u);
  EXPECT_EQ(&tree.innermost(), &tree.root());
  EXPECT_EQ(tree.root().kind, node_kind::font);
  EXPECT_FALSE(tree.root().color.has_value());
  EXPECT_EQ(tree.root().first_child(), nullptr);
}

TEST(tree_builder, root_is_never_closed) {
  tree_builder tree;
  for (int i = 0; i < 3; ++i) tree.close_node();
  EXPECT_EQ(tree.depth(), 1u);
  EXPECT_EQ(&tree.innermost(), &tree.root());
}

TEST(tree_builder, open_then_close_keeps_element_as_last_child) {
  tree_builder tree(u"xyz");
  const node& b = tree.open_element(node_kind::b);
  EXPECT_EQ(b.kind, node_kind::b);
  EXPECT_EQ(tree.depth(), 2u);
  EXPECT_EQ(&tree.innermost(), &b);
  tree.close_node();
  EXPECT_EQ(tree.depth(), 1u);
  const text_node& after = tree.add_text(2, 1);
  EXPECT_EQ(tree.root().first_child(), &b);
  EXPECT_EQ(b.next_sibling(), &after);
  EXPECT_EQ(after.next_sibling(), nullptr);
  EXPECT_EQ(b.first_child(), nullptr) << "an empty element has no children";
}

TEST(tree_builder, text_runs_are_stretches_of_the_source) {
  const wide_view source = u"a<b>\u8D64\r\n</b>";
  tree_builder tree(source);
  const text_node& run = tree.add_text(4, 3);
  EXPECT_EQ(run.kind, node_kind::text);
  EXPECT_EQ(run.offset(), 4u);
  EXPECT_EQ(run.length(), 3u);
  EXPECT_EQ(run.text(tree.source()), u"\u8D64\r\n");
  EXPECT_EQ(run.text(tree.source()).data(), source.data() + 4) << "a view, not a copy";
  EXPECT_THROW(tree.open_element(node_kind::text), std::invalid_argument);
  EXPECT_THROW(tree.open_element(6), std::invalid_argument);
}

TEST(node_dump, prints_parent_depth_before_each_child) {
  hand_tree hand;
  hand.open(node_kind::b).text(u"r\u00E9\r\n");
  string_console out;
  hand.tree.dump(out);
  EXPECT_EQ(out.text, "<font>\n0 : <b>\n1 : text : r\u00E9\r\n\n");
}

TEST(node_dump, element_lines) {
  font_node red;
  red.color = make_colorref(255, 0, 0);
  font_node plain;
  s_node s;
  i_node i;
  u_node u;
  string_console out;
  for (const node* n : std::initializer_list<const node*>{&red, &plain, &s, &i, &u}) n->dump(out, 7, u"");
  EXPECT_EQ(out.text, "<font>, color : (255, 0, 0)\n<font>\n<s>\n<i>\n<u>\n");
}

TEST(node_dump, depth_numbers_grow_with_nesting_and_text_stops) {
  hand_tree hand;
  hand.open(node_kind::i).open(node_kind::u).text(u"deep").close().text(u"mid");
  string_console out;
  hand.tree.root().dump(out, 5, hand.tree.source());
  EXPECT_EQ(out.text, "<font>\n5 : <i>\n6 : <u>\n7 : text : deep\n6 : text : mid\n");
}

// Deep and wide trees are dumped and freed without recursion; every
// allocation of the tree is released (and, under the sanitizer preset,
// exactly once).
TEST(tree_teardown, a_million_nested_elements) {
  const long before = tintweave::testing::live_allocations();
  {
    tree_builder tree(u"leaf");
    for (int i = 0; i < 1000000; ++i) tree.open_element(i % 2 ? node_kind::b : node_kind::font);
    tree.add_text(0, 4);
    tintweave::testing::counting_console out;
    tree.dump(out);
    EXPECT_EQ(out.lines, 1000002u);
    EXPECT_EQ(tree.depth(), 1000001u);
  }
  EXPECT_EQ(tintweave::testing::live_allocations(), before);
}

TEST(tree_teardown, a_million_siblings) {
  const long before = tintweave::testing::live_allocations();
  {
    tree_builder tree(u"x");
    for (int i = 0; i < 1000000; ++i) tree.add_text(0, 1);
    std::size_t children = 0;
    for (const node* n = tree.root().first_child(); n; n = n->next_sibling()) ++children;
    EXPECT_EQ(children, 1000000u);
  }
  EXPECT_EQ(tintweave::testing::live_allocations(), before);
}

}  // namespace
