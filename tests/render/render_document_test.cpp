#include "render/render_document.hpp"

#include <gtest/gtest.h>

#include "tests/support/recording_rich_edit.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::recording_rich_edit;
using strings = std::vector<std::string>;

const std::string base = "size 116 mask C800000F effects 0 color 000000 height 280 charset 1";

font_node* colored_font(colorref color) {
  auto* f = new font_node;
  f->color = color;
  return f;
}

struct rendering {
  recording_rich_edit control;
  string_console trace;
  void run(const tree_builder& tree) { EXPECT_TRUE(render_document(tree, control, trace)); }
};

TEST(render_document, empty_tree_only_resets_the_control) {
  tree_builder tree;
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.control.calls, (strings{"default " + base, "set_text ''"}));
  EXPECT_EQ(r.trace.text, "");
}

TEST(render_document, text_bold_text) {
  tree_builder tree;
  tree.innermost().add_child(new text_node(u"a"));
  tree.open_node(new b_node);
  tree.innermost().add_child(new text_node(u"b"));
  tree.close_node();
  tree.innermost().add_child(new text_node(u"c"));
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.trace.text,
            "text : a\n (0,0,0)\n idx 0 to end\n"
            "b tag, enter ...\n"
            "text : b\n (0,0,0)\n idx 1 to end\n"
            "back.\n"
            "text : c\n (0,0,0)\n idx 2 to end\n");
  const std::string bold = "size 116 mask C800000F effects 1 color 000000 height 280 charset 1";
  EXPECT_EQ(r.control.calls, (strings{"default " + base, "set_text ''",                            //
                                      "select 0,0", "replace 'a'", "select 0,-1", "format " + base,  //
                                      "select 1,1", "replace 'b'", "select 1,-1", "format " + bold,  //
                                      "select 2,2", "replace 'c'", "select 2,-1", "format " + base}));
}

TEST(render_document, crlf_pairs_count_one_position_each) {
  tree_builder tree;
  tree.innermost().add_child(new text_node(u"x\r\ny\r\n"));
  tree.innermost().add_child(new text_node(u"\r\r\n\n"));  // one pair among lone CR and LF
  tree.innermost().add_child(new text_node(u"z"));
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.trace.text,
            "text : x\r\ny\r\n\n (0,0,0)\n idx 0 to end\n ret found.\n ret found.\n"
            "text : \r\r\n\n\n (0,0,0)\n idx 4 to end\n ret found.\n"
            "text : z\n (0,0,0)\n idx 7 to end\n");
  EXPECT_EQ(r.control.calls[10], "select 7,7");
}

TEST(render_document, colours_scope_to_their_elements) {
  tree_builder tree;
  tree.open_node(colored_font(0x0000FF));
  tree.innermost().add_child(new text_node(u"r1"));
  tree.open_node(colored_font(0x008000));
  tree.innermost().add_child(new text_node(u"g"));
  tree.close_node();
  tree.innermost().add_child(new text_node(u"r2"));
  tree.open_node(new font_node);  // no colour: inherits red
  tree.innermost().add_child(new text_node(u"r3"));
  tree.close_node();
  tree.close_node();
  tree.innermost().add_child(new text_node(u"k"));
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.trace.text,
            "font tag, enter ...\n"
            "text : r1\n (255,0,0)\n idx 0 to end\n"
            "font tag, enter ...\n"
            "text : g\n (0,128,0)\n idx 2 to end\n"
            "back.\n"
            "text : r2\n (255,0,0)\n idx 3 to end\n"
            "font tag, enter ...\n"
            "text : r3\n (255,0,0)\n idx 5 to end\n"
            "back.\n"
            "back.\n"
            "text : k\n (0,0,0)\n idx 7 to end\n");
}

TEST(render_document, leaving_two_elements_and_empty_elements) {
  tree_builder tree;
  tree.open_node(new i_node);
  tree.open_node(new u_node);
  tree.innermost().add_child(new text_node(u"x"));
  tree.close_node();
  tree.close_node();
  tree.open_node(new s_node);  // no children
  tree.close_node();
  tree.innermost().add_child(new text_node(u""));
  tree.open_node(new b_node);  // the very last node
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.trace.text,
            "i tag, enter ...\nu tag, enter ...\n"
            "text : x\n (0,0,0)\n idx 0 to end\n"
            "back.\nback.\n"
            "s tag, enter ...\nback.\n"
            "text : \n (0,0,0)\n idx 1 to end\n"
            "b tag, enter ...\nback.\n");
  const std::string italic_underline = "size 116 mask C800000F effects 6 color 000000 height 280 charset 1";
  EXPECT_EQ(r.control.calls[5], "format " + italic_underline);
  // The empty run still sends its four messages, at an unchanged position.
  EXPECT_EQ(strings(r.control.calls.end() - 4, r.control.calls.end()),
            (strings{"select 1,1", "replace ''", "select 1,-1", "format " + base}));
}

// A kind outside 0..5 never comes from the builder; the walk passes over it.
class odd_node final : public node {
 public:
  odd_node() : node(6) {}
  void dump(console_writer&, std::int32_t) const override {}
};

TEST(render_document, unknown_kind_is_passed_over) {
  tree_builder tree;
  odd_node odd;
  tree.innermost().add_child(&odd);
  tree.innermost().add_child(new text_node(u"y"));
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.trace.text, "text : y\n (0,0,0)\n idx 0 to end\n");
  tree.root().children->erase(tree.root().children->begin());  // not the tree's to free
}

}  // namespace
