/*
 * Builds node trees by hand and checks their shape, their dump and their release. open_node adds
 * an element under the innermost one and makes it the innermost, close_node steps back to its
 * parent, and add_child hangs a node on an element without entering it. The tree owns the nodes
 * passed to it with new, so tests never delete them.
 */
#include "render/node.hpp"

#include <gtest/gtest.h>

#include "tests/support/allocation_counter.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;

TEST(tree_builder, starts_with_root_alone) {
  tree_builder tree;
  EXPECT_EQ(tree.depth(), 1u);
  EXPECT_EQ(&tree.innermost(), &tree.root());
  EXPECT_EQ(tree.root().kind, node_kind::font);
  EXPECT_FALSE(tree.root().color.has_value());
  EXPECT_EQ(tree.root().children, nullptr);
}

TEST(tree_builder, root_is_never_closed) {
  tree_builder tree;
  for (int i = 0; i < 3; ++i) tree.close_node();
  EXPECT_EQ(tree.depth(), 1u);
  EXPECT_EQ(&tree.innermost(), &tree.root());
}

// The child container is made with the first child, so b, closed while empty, still has a null
// pointer.
TEST(tree_builder, open_then_close_keeps_element_as_last_child) {
  tree_builder tree;
  auto* b = new b_node;
  tree.open_node(b);
  EXPECT_EQ(tree.depth(), 2u);
  EXPECT_EQ(&tree.innermost(), b);
  tree.close_node();
  EXPECT_EQ(tree.depth(), 1u);
  auto* after = new text_node(u"z");
  tree.innermost().add_child(after);
  ASSERT_EQ(tree.root().child_list().size(), 2u);
  EXPECT_EQ(tree.root().child_list()[0], b);
  EXPECT_EQ(tree.root().child_list()[1], after);
  EXPECT_EQ(b->children, nullptr) << "an empty element carries no container";
}

TEST(node_dump, prints_parent_depth_before_each_child) {
  tree_builder tree;
  tree.open_node(new b_node);
  tree.innermost().add_child(new text_node(u"r\u00E9\r\n"));
  string_console out;
  tree.root().dump(out, 0);
  EXPECT_EQ(out.text, "<font>\n0 : <b>\n1 : text : r\u00E9\r\n\n");
}

// The depth is printed only in front of children. These nodes have none, so the 7 appears nowhere.
TEST(node_dump, element_lines) {
  font_node red;
  red.color = make_colorref(255, 0, 0);
  font_node plain;
  s_node s;
  i_node i;
  u_node u;
  string_console out;
  for (const node* n : std::initializer_list<const node*>{&red, &plain, &s, &i, &u}) n->dump(out, 7);
  EXPECT_EQ(out.text, "<font>, color : (255, 0, 0)\n<font>\n<s>\n<i>\n<u>\n");
}

// The number passed in is the one put before the root's children: i gets 5, u gets 6 and "deep" 7.
// Once u is closed, "mid" becomes a child of i and gets 6.
TEST(node_dump, depth_numbers_grow_with_nesting_and_text_stops) {
  tree_builder tree;
  tree.open_node(new i_node);
  tree.open_node(new u_node);
  tree.innermost().add_child(new text_node(u"deep"));
  tree.close_node();
  tree.innermost().add_child(new text_node(u"mid"));
  string_console out;
  tree.root().dump(out, 5);
  EXPECT_EQ(out.text, "<font>\n5 : <i>\n6 : <u>\n7 : text : deep\n6 : text : mid\n");
}

// Counts the lines of a dump without keeping them.
class line_counter final : public console_writer {
 public:
  void write_narrow(std::string_view text) override { count(text); }
  // Wide output is not counted, which is harmless here because the one text dumped holds no line
  // break.
  void write_wide(wide_view) override {}
  std::size_t lines = 0;

 private:
  void count(std::string_view text) {
    for (char c : text) lines += c == '\n';
  }
};

// Deep and wide trees are dumped and destroyed without recursion; every
// allocation of the tree is released (and, under the sanitizer preset,
// exactly once).
TEST(tree_teardown, a_million_nested_elements) {
  // Taken outside the inner block, so that the tree is already destroyed when the count is
  // compared.
  const long before = tintweave::testing::live_allocations();
  {
    tree_builder tree;
    // The cast gives both arms of the conditional the common type node*.
    for (int i = 0; i < 1000000; ++i) tree.open_node(i % 2 ? static_cast<node*>(new b_node) : new font_node);
    tree.innermost().add_child(new text_node(u"leaf with a long enough text to live on the heap"));
    line_counter out;
    tree.root().dump(out, 0);
    // The root, a million elements and the leaf each print one line; the depth leaves out the
    // leaf.
    EXPECT_EQ(out.lines, 1000002u);
    EXPECT_EQ(tree.depth(), 1000001u);
  }
  EXPECT_EQ(tintweave::testing::live_allocations(), before);
}

TEST(tree_teardown, a_million_siblings) {
  const long before = tintweave::testing::live_allocations();
  {
    tree_builder tree;
    for (int i = 0; i < 1000000; ++i) tree.innermost().add_child(new text_node(u"x"));
    EXPECT_EQ(tree.root().child_list().size(), 1000000u);
  }
  EXPECT_EQ(tintweave::testing::live_allocations(), before);
}

}  // namespace
