/*
 * Renders trees made by hand and compares the calls that reach a recording control, and the trace
 * text, with what is expected. A run first sets the default format and clears the text, then walks
 * the tree and uses it up. Each text node sends four calls: select the insertion point, replace it
 * with the text, select from there to the end, and set the format.
 */
#include "render/render_document.hpp"

#include <gtest/gtest.h>

#include "tests/support/hand_tree.hpp"
#include "tests/support/recording_rich_edit.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::hand_tree;
using tintweave::testing::recording_rich_edit;
using strings = std::vector<std::string>;

// The format of plain text as the recorder prints it. Bold and italic-underline runs below differ
// from it only in the effects number.
const std::string base = "size 116 mask C800000F effects 0 color 000000 height 280 charset 1";

// The control and the trace only ever grow, so each test uses a fresh one for its single run.
struct rendering {
  recording_rich_edit control;
  string_console trace;
  void run(tree_builder& tree) {
    render_document(tree, control, trace);
    EXPECT_TRUE(tree.empty()) << "the walk takes every node";
  }
  void run(hand_tree& hand) { run(hand.tree); }
};

TEST(render_document, empty_tree_only_resets_the_control) {
  tree_builder tree;
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.control.calls, (strings{"default " + base, "set_text ''"}));
  EXPECT_EQ(r.trace.text, "");
}

TEST(render_document, text_bold_text) {
  hand_tree tree;
  tree.text(u"a");
  tree.open(node_kind::b);
  tree.text(u"b");
  tree.close();
  tree.text(u"c");
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.trace.text,
            "text : a\n (0,0,0)\n idx 0 to end\n"
            "b tag, enter ...\n"
            "text : b\n (0,0,0)\n idx 1 to end\n"
            "back.\n"
            "text : c\n (0,0,0)\n idx 2 to end\n");
  const std::string bold = "size 116 mask C800000F effects 1 color 000000 height 280 charset 1";
  EXPECT_EQ(r.control.calls, (strings{"default " + base, "set_text ''",                              //
                                      "select 0,0", "replace 'a'", "select 0,-1", "format " + base,  //
                                      "select 1,1", "replace 'b'", "select 1,-1", "format " + bold,  //
                                      "select 2,2", "replace 'c'", "select 2,-1", "format " + base}));
}

// A CR LF pair takes one position, a lone CR or LF also one. The first text has 6 units and 2
// pairs, so the next starts at 4; that one has 4 units and 1 pair, which gives 7. The long text
// starts at 8 and has 18 units with 2 pairs, so "w" starts at 24.
TEST(render_document, crlf_pairs_count_one_position_each) {
  hand_tree tree;
  tree.text(u"x\r\ny\r\n");
  tree.text(u"\r\r\n\n");  // one pair among lone CR and LF
  tree.text(u"z");
  tree.text(u"\r\n3456789abcdef\r\r\n");  // long runs are counted another way
  tree.text(u"w");
  rendering r;
  r.run(tree);
  EXPECT_EQ(r.trace.text,
            "text : x\r\ny\r\n\n (0,0,0)\n idx 0 to end\n ret found.\n ret found.\n"
            "text : \r\r\n\n\n (0,0,0)\n idx 4 to end\n ret found.\n"
            "text : z\n (0,0,0)\n idx 7 to end\n"
            "text : \r\n3456789abcdef\r\r\n\n (0,0,0)\n idx 8 to end\n ret found.\n ret found.\n"
            "text : w\n (0,0,0)\n idx 24 to end\n");
  // Two opening calls and four for each of the first two texts come before it, so index 10 is the
  // first call for "z".
  EXPECT_EQ(r.control.calls[10], "select 7,7");
}

// Closing a font brings back the colour of the element around it: red after the green one, black
// after the outermost.
TEST(render_document, colours_scope_to_their_elements) {
  hand_tree tree;
  tree.open_font(0x0000FF);
  tree.text(u"r1");
  tree.open_font(0x008000);
  tree.text(u"g");
  tree.close();
  tree.text(u"r2");
  tree.open(node_kind::font);  // no colour: inherits red
  tree.text(u"r3");
  tree.close();
  tree.close();
  tree.text(u"k");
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
  hand_tree tree;
  tree.open(node_kind::i);
  tree.open(node_kind::u);
  tree.text(u"x");
  tree.close();
  tree.close();
  tree.open(node_kind::s);  // no children
  tree.close();
  tree.text(u"");
  // Left open on purpose: the trace must still show "back." for it at the end of the walk.
  tree.open(node_kind::b);  // the very last node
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
  // Index 5 is the format call of the first text, where the effects of i and u are combined.
  EXPECT_EQ(r.control.calls[5], "format " + italic_underline);
  // The empty run still sends its four messages, at an unchanged position.
  EXPECT_EQ(strings(r.control.calls.end() - 4, r.control.calls.end()),
            (strings{"select 1,1", "replace ''", "select 1,-1", "format " + base}));
}

}  // namespace
