// The tree table: the document tree that the match actions build from a
// text, as the root's dump prints it. What belongs here: how tags, end tags
// and attributes shape the tree (unknown names, misordered or missing end
// tags, colours). Matches alone belong in html_parser_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/sample_document.hpp"
#include "markup/markup_scan.hpp"
#include "markup/tree_actions.hpp"
#include "tests/grammar/html_parser.hpp"
#include "tests/support/test_text.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::w;

// The tree a text builds, as the root's dump prints it.
std::string tree_of(const wide_string& markup) {
  // A new parse_result for each call means the tree starts as the root alone and no attribute name
  // is left over from an earlier text.
  parse_result result;
  HHtmlParser::parse(markup, result);
  string_console out;
  result.builder.dump(out);
  return out.text;
}

// The same, grown by the parser the conversions use.
std::string scanned_tree_of(const wide_string& markup) {
  parse_result result;
  // This must be set before the call. While read_markup records matches it builds no tree, so the
  // dump would show only the root.
  result.record_matches = false;
  read_markup(markup, result);
  string_console out;
  result.builder.dump(out);
  return out.text;
}

// One text and the dump expected from it. The dump starts with the root, printed as <font> without
// a number; each later line starts with the depth of the node's parent, so children of the root
// have 0.
struct tree_case {
  const char* name;
  const char* markup;
  const char* tree;
};

// Makes GoogleTest name a failing case by its description rather than by the bytes of its three
// pointers.
void PrintTo(const tree_case& c, std::ostream* os) { *os << c.name; }

class tree_cases : public ::testing::TestWithParam<tree_case> {};

// Each text goes through both parsers against the same expected dump; the words "by hand" in a
// failure tell that the second one, read_markup, went wrong.
TEST_P(tree_cases, builds_tree) {
  EXPECT_EQ(tree_of(w(GetParam().markup)), GetParam().tree) << GetParam().name;
  EXPECT_EQ(scanned_tree_of(w(GetParam().markup)), GetParam().tree) << GetParam().name << ", by hand";
}

// An end tag closes the innermost open element whatever its name. In "<b>1<i>2</b>3</i>4" the </b>
// closes i, so 3 lands in b, and the </i> closes b, so 4 lands in the root. An unknown start tag
// opens nothing, yet its end tag still closes: in "<b><p>x</p>y</b>" the </p> closes b and y falls
// to the root. A node is opened as soon as its tag name is matched, which is why "<b k=v >x</b>"
// leaves an empty b although the tag fails.
INSTANTIATE_TEST_SUITE_P(
    builder, tree_cases,
    ::testing::Values(
        tree_case{"an unknown element's end tag closes the innermost", "<b><p>x</p>y</b>",
                  "<font>\n0 : <b>\n1 : text : x\n0 : text : y\n"},
        tree_case{"misordered end tags close the innermost first", "<b>1<i>2</b>3</i>4",
                  "<font>\n0 : <b>\n1 : text : 1\n1 : <i>\n2 : text : 2\n1 : text : 3\n0 : text : 4\n"},
        tree_case{"capital names open nothing", "<b><B>x</B>y</b><FONT>z</FONT>",
                  "<font>\n0 : <b>\n1 : text : x\n0 : text : y\n0 : text : z\n"},
        tree_case{"surplus end tags never close the root", "<p>x</p>y<q>z</q>",
                  "<font>\n0 : text : x\n0 : text : y\n0 : text : z\n"},
        tree_case{"Red is black, also inside a red font", "<font color=\"red\">a<font color=\"Red\">b</font>c</font>",
                  "<font>\n0 : <font>, color : (255, 0, 0)\n1 : text : a\n1 : <font>, color : (0, 0, 0)\n2 : text : b\n"
                  "1 : text : c\n"},
        tree_case{"a key with a leading space is not color", "<font  color=\"red\">x</font>",
                  "<font>\n0 : <font>\n1 : text : x\n"},
        tree_case{"a key with a trailing space is not color", "<font color =\"red\">x</font>",
                  "<font>\n0 : <font>\n1 : text : x\n"},
        tree_case{"only the key color itself, case and every unit, is color",
                  "<font Color=red>a</font><font colr=red>b</font><font colors=red>c</font><font coloR=red>d</font>",
                  "<font>\n0 : <font>\n1 : text : a\n0 : <font>\n1 : text : b\n0 : <font>\n1 : text : c\n"
                  "0 : <font>\n1 : text : d\n"},
        tree_case{"color on b changes nothing", "<font color=red><b color=blue>x</b></font>",
                  "<font>\n0 : <font>, color : (255, 0, 0)\n1 : <b>\n2 : text : x\n"},
        tree_case{"a glued second attribute is a second val: black", "<font color=\"red\"size=\"2\">x</font>",
                  "<font>\n0 : <font>, color : (0, 0, 0)\n1 : text : x\n"},
        tree_case{"an empty quoted value is black", "<font color=\"\">x</font>",
                  "<font>\n0 : <font>, color : (0, 0, 0)\n1 : text : x\n"},
        tree_case{"an unclosed quoted value: red, then black", "<font color=\"red>x</font>",
                  "<font>\n0 : <font>, color : (0, 0, 0)\n1 : text : x\n"},
        tree_case{"the later colour wins", "<font color=red color=#0000ff>x</font>",
                  "<font>\n0 : <font>, color : (0, 0, 255)\n1 : text : x\n"},
        tree_case{"colour on an unknown element recolours the enclosing font", "<font><p color=red>x</p></font>",
                  "<font>\n0 : <font>, color : (255, 0, 0)\n1 : text : x\n"},
        tree_case{"colour on an unknown element at top level colours the root", "<p color=blue>x</p>",
                  "<font>, color : (0, 0, 255)\n0 : text : x\n"},
        tree_case{"other attributes are ignored", "<font size=7 face=x>x</font>", "<font>\n0 : <font>\n1 : text : x\n"},
        tree_case{"a missing end tag leaves the element open", "<b>x<i>y",
                  "<font>\n0 : <b>\n1 : text : x\n1 : <i>\n2 : text : y\n"},
        tree_case{"a start tag that never closes keeps its node", "<b k=v >x</b>", "<font>\n0 : <b>\n"},
        tree_case{"empty elements", "<b></b><i></i>", "<font>\n0 : <b>\n0 : <i>\n"}));

// A text node prints its own CR LF and the dump then ends the line, so "\r\n\n" below is one line
// break in the text followed by the end of the dump line.
TEST(tree_builder_actions, sample_document_tree) {
  EXPECT_EQ(tree_of(wide_string(sample_document)),
            "<font>\n"
            "0 : text : 0\n"
            "0 : <font>, color : (255, 0, 0)\n"
            "1 : <s>\n"
            "2 : text : \u8D64\n"
            "2 : <font>, color : (0, 128, 0)\n"
            "3 : text : \u7DD1\n"
            "2 : text : \u8D64\n"
            "2 : <b>\n"
            "3 : text : \uFF01\n"
            "1 : text : \r\n\n"
            "1 : <i>\n"
            "2 : text : italic\r\n\n"
            "2 : <u>\n"
            "3 : text : italic-underline\r\n\n"
            "3 : <b>\n"
            "4 : text : bold-italic-underline\n"
            "3 : text : \r\n\n"
            "1 : text : \r\n\n"
            "0 : text : 1\r\n\n");
}

// The depth counts the root. The sample closes all it opens and ends at 1, while "<b>x<i>y" ends
// with the root, b and i still open, which makes 3.
TEST(tree_builder_actions, depth_after_parse) {
  parse_result sample;
  HHtmlParser::parse(sample_document, sample);
  EXPECT_EQ(sample.builder.depth(), 1u);
  parse_result unclosed;
  HHtmlParser::parse(u"<b>x<i>y", unclosed);
  EXPECT_EQ(unclosed.builder.depth(), 3u);
}

// The five matches are the start tag's name, the key, the value, the text and the end tag's name.
// Only the text adds a node, because p is unknown and its end tag finds just the root, which stays
// open. The builder's size leaves the root out, so it is 1.
TEST(tree_builder_actions, every_match_is_recorded_even_without_tree_change) {
  parse_result result;
  HHtmlParser::parse(u"<p k=v>x</p>", result);
  EXPECT_EQ(result.values.size(), 5u);
  ASSERT_EQ(result.builder.size(), 1u);
  EXPECT_EQ(result.builder.front().kind, node_kind::text);
}

// With recording off the tree has to grow during the parse, since there is no record to build it
// from later. The expected tree comes from tree_of, so this also compares the two parsers.
TEST(tree_builder_actions, without_recording_the_lists_stay_empty_and_the_tree_is_the_same) {
  parse_result quiet;
  quiet.record_matches = false;
  read_markup(sample_document, quiet);
  EXPECT_TRUE(quiet.names.empty());
  EXPECT_TRUE(quiet.values.empty());
  string_console out;
  quiet.builder.dump(out);
  EXPECT_EQ(out.text, tree_of(wide_string(sample_document)));
}

// Grown from the record afterwards, the tree is the one the parse grows
// itself, and the record is used up; on a record of several blocks too.
TEST(tree_builder_actions, a_tree_grown_from_the_record_is_the_same_and_empties_it) {
  // Each round gives eight matches: font, its key and value, b, x, the end of b, the text after it
  // and the end of font. That makes 240,000 in the record.
  wide_string large;
  for (int i = 0; i < 30'000; ++i) large += u"<font color=#102030><b>x</b>\r\ny</font>";
  for (const wide_string& markup : {wide_string(sample_document), large}) {
    parse_result later;
    read_markup(markup, later);
    // The count is taken now because build_tree_from_record empties the lists. Checking below that
    // it is above 0 keeps the two emptiness checks from passing on a record that never held
    // anything.
    const std::size_t matches = later.names.size();
    EXPECT_TRUE(later.builder.empty()) << "nothing built while parsing";
    build_tree_from_record(later);
    EXPECT_TRUE(later.names.empty());
    EXPECT_TRUE(later.values.empty());
    EXPECT_GT(matches, 0u);
    string_console out;
    later.builder.dump(out);
    EXPECT_EQ(out.text, tree_of(markup)) << matches << " matches";
  }
}

// The attribute name is the record's: a "val" is judged against the key
// matched before it in the same record, never one from elsewhere.
TEST(tree_builder_actions, a_val_is_judged_against_the_last_key_of_its_record) {
  // No parser runs here: the test hands build_tree one match at a time, in an order it chooses, so
  // it can send a val before any key.
  parse_result record;
  // A colour goes to the innermost open font. Without this element it would go to the root, and
  // front() would have no node to return.
  record.builder.open_element(node_kind::font);
  // Captures the record by reference and looks the node up anew on each call, so it sees the
  // colour as it stands after the latest match.
  const auto font_color = [&record] { return record.builder.front().color(); };
  build_tree(record, match_name::val, u"blue");
  EXPECT_FALSE(font_color().has_value()) << "no key matched yet";
  build_tree(record, match_name::key, u"color");
  build_tree(record, match_name::val, u"blue");
  ASSERT_TRUE(font_color().has_value());
  EXPECT_EQ(*font_color(), 0x00FF0000u);
  // A new key replaces the old one even when it is not color, so the red that follows is ignored
  // and the font stays blue.
  build_tree(record, match_name::key, u"size");
  build_tree(record, match_name::val, u"red");
  EXPECT_EQ(*font_color(), 0x00FF0000u) << "a val after key size must not recolour";
}

// Keeping the name per record rather than per process changes no result:
// every value the grammar matches comes after its own attribute's name, so
// whatever name a record starts with (as an earlier conversion left it)
// never shows in the tree or the record.
TEST(tree_builder_actions, the_name_a_record_starts_with_never_shows) {
  // The texts cover a colour that applies, other keys, a missing key or value, a key spoilt by a
  // space, and tags that break off inside an attribute, where a left-over name would be most
  // likely to show.
  const char* const markups[] = {"<font color=red>x</font>",
                                 "<font size=2 color=#00ff00>a<b>b</b></font>",
                                 "<font a=b>x</font>",
                                 "<font color=\"red\"size=\"2\">x</font>",
                                 "<font =red>x</font>",
                                 "<font color>x</font>",
                                 "<font  color=red>x</font>",
                                 "<b color=red>x</b><font>y</font>",
                                 "<font x=\"y",
                                 "a<font color=red b"};
  std::vector<wide_string> texts{wide_string(sample_document)};
  for (const char* m : markups) texts.push_back(w(m));
  for (const wide_string& markup : texts) {
    std::string trees[3];
    // No name, the one name that lets a value set a colour, and one that makes it ignored. A value
    // judged against the starting name would give a different tree for at least one of them.
    const wide_view starting_keys[3] = {u"", u"color", u"size"};
    for (int i = 0; i < 3; ++i) {
      parse_result record;
      // Has to come before the parse, which goes on from whatever name the record holds.
      record.last_key = starting_keys[i];
      HHtmlParser::parse(markup, record);
      string_console out;
      record.builder.dump(out);
      trees[i] = out.text;
    }
    // The run that started without a name is the yardstick for the other two.
    EXPECT_EQ(trees[1], trees[0]) << to_utf8(markup);
    EXPECT_EQ(trees[2], trees[0]) << to_utf8(markup);
  }
}

}  // namespace
