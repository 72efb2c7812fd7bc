/*
 * Tests a document through its text, selection and format runs, using both direct edits and small
 * trees passed through render_document. replace_selection and set_selection_format act on the
 * current selection, so tests place it first, and inserting leaves the caret after the new text.
 * Positions count stored characters, in which a CRLF pair is a single CR. One test drives a
 * document and a simple per-character model with the same random edits and compares the two after
 * each step.
 */
#include "richtext/document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console_writer.hpp"
#include "make_document.hpp"
#include "render/render_document.hpp"
#include "tests/support/hand_tree.hpp"
#include "tree/node.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;
using tintweave::testing::hand_tree;

// Leaves the meaning of equal to same_format instead of comparing whole records, and prints the
// fields on failure. std::hex stays in force on a stream, so std::dec has to come before the
// height.
void expect_format(const char_format& actual, const char_format& expected, const std::string& where) {
  EXPECT_TRUE(same_format(actual, expected))
      << where << ": effects 0x" << std::hex << actual.dwEffects << " colour 0x" << actual.crTextColor << " height "
      << std::dec << actual.yHeight << " charset " << int{actual.bCharSet};
}

// Every run is non-empty, the runs cover the text in order, and neighbours
// differ: what writers rely on.
void expect_maximal_runs(const document& doc) {
  // Holds where the next run must start. A gap or an overlap fails at the start check, and text
  // left uncovered after the last run fails at the final comparison. An empty document passes with
  // no runs, since 0 equals its length.
  std::size_t at = 0;
  const std::vector<format_run> runs = doc.runs();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].start, at) << "run " << i;
    EXPECT_GT(runs[i].length, 0u) << "run " << i;
    if (i > 0) {
      EXPECT_FALSE(same_format(runs[i - 1].format, runs[i].format)) << "runs " << i - 1 << " and " << i;
    }
    at = runs[i].start + runs[i].length;
  }
  EXPECT_EQ(at, doc.length());
}

TEST(richtext_document, renders_a_bold_b_c_with_only_b_bold_black_at_14_points) {
  hand_tree tree;
  tree.text(u"a");
  tree.open(node_kind::b);
  tree.text(u"b");
  tree.close();
  tree.text(u"c");

  document doc;
  string_console trace;
  render_document(tree.tree, doc, trace);

  EXPECT_EQ(doc.text(), u"abc");
  const std::vector<format_run> runs = doc.runs();
  // Has to be an ASSERT: the checks below index runs 0 to 2, which would be out of bounds if fewer
  // came back.
  ASSERT_EQ(runs.size(), 3u);
  for (const format_run& r : runs) {
    EXPECT_EQ(r.length, 1u);
    EXPECT_EQ(r.format.crTextColor, 0u);
    EXPECT_EQ(r.format.dwEffects & cfe_autocolor, 0u) << "black is explicit, not automatic";
    // Heights are in twentieths of a point, so 14 points is 280.
    EXPECT_EQ(r.format.yHeight, 280);
    EXPECT_EQ(r.format.bCharSet, default_charset);
  }
  EXPECT_EQ(runs[0].format.dwEffects, 0u);
  EXPECT_EQ(runs[1].format.dwEffects, cfe_bold);
  EXPECT_EQ(runs[2].format.dwEffects, 0u);
}

TEST(richtext_document, renders_crlf_as_one_character_so_the_next_run_lands_after_it) {
  hand_tree tree;
  tree.text(u"x\r\ny\r\n");
  tree.open(node_kind::i);
  tree.text(u"z");
  tree.close();

  document doc;
  string_console trace;
  render_document(tree.tree, doc, trace);

  EXPECT_EQ(doc.text(), u"x\ry\rz");
  // Six units go in before the i element, but only four are stored (x, CR, y, CR), so z sits at
  // position 4. Counting the units sent would put the italic at 6, past the text.
  for (std::size_t p = 0; p < 4; ++p) EXPECT_EQ(doc.format_at(p).dwEffects & cfe_italic, 0u) << "position " << p;
  EXPECT_EQ(doc.format_at(4).dwEffects & cfe_italic, cfe_italic);
}

TEST(richtext_document, renders_nested_colours_and_merges_equal_neighbours) {
  // <font red>r<font green>g</font>r</font><b>x</b><b>y</b>
  hand_tree tree;
  tree.open_font(0x0000FF);
  tree.text(u"r");
  tree.open_font(0x008000);
  tree.text(u"g");
  tree.close();
  tree.text(u"r");
  tree.close();
  for (const char16_t* t : {u"x", u"y"}) {
    tree.open(node_kind::b);
    tree.text(t);
    tree.close();
  }

  document doc;
  string_console trace;
  render_document(tree.tree, doc, trace);

  EXPECT_EQ(doc.text(), u"rgrxy");
  const std::vector<format_run> runs = doc.runs();
  // Five pieces of text give four runs: closing the inner font brings red back for the second r,
  // while x and y share one format and merge.
  ASSERT_EQ(runs.size(), 4u);
  expect_format(runs[0].format, rendered(0, 0x0000FF), "r");
  expect_format(runs[1].format, rendered(0, 0x008000), "g");
  expect_format(runs[2].format, rendered(0, 0x0000FF), "second r");
  expect_format(runs[3].format, rendered(cfe_bold), "xy, two elements, one run");
  EXPECT_EQ(runs[3].length, 2u);
}

TEST(richtext_document, stores_each_line_break_as_one_cr) {
  struct break_case {
    std::vector<wide_view> inserts;
    wide_view stored;
  };
  const break_case cases[] = {
      {{u"a\r\nb"}, u"a\rb"},
      {{u"a\rb"}, u"a\rb"},
      {{u"a\nb"}, u"a\rb"},
      {{u"\r\r\n"}, u"\r\r"},
      {{u"\n\r"}, u"\r\r"},
      {{u"\r\n\r\n"}, u"\r\r"},
      {{u"\n\n"}, u"\r\r"},
      // A pair counts only within one inserted text.
      {{u"a\r", u"\nb"}, u"a\r\rb"},
  };
  for (const break_case& c : cases) {
    document doc;
    // Each insertion leaves the caret at the end, the one place where the next is accepted, so no
    // set_selection is needed between them.
    for (wide_view t : c.inserts) doc.replace_selection(t);
    EXPECT_EQ(doc.text(), c.stored) << "case stored as " << doc.length() << " characters";
    // The caret counts stored characters: inserting the four units of a, CR, LF, b leaves it at 3.
    EXPECT_EQ(doc.selection().cpMin, static_cast<std::int32_t>(c.stored.size()));
  }
  // Text is copied eight units at a time as it is scanned: a break (a pair
  // across two blocks included) at any place of a text of any length.
  for (const wide_view line_break : {u"\r\n", u"\r", u"\n", u"\r\n\r\n", u"\n\r"}) {
    // Lengths up to 40 cover zero to five whole blocks of eight with every remainder, and the
    // inner loop also puts the break before the first character and after the last.
    for (std::size_t length = 0; length <= 40; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        wide_string text(length, u'a');
        text.insert(at, line_break);
        wide_string stored(length, u'a');
        // The three single breaks store one CR; CRLF twice, and LF followed by CR, store two.
        stored.insert(at, line_break == u"\r\n" || line_break == u"\r" || line_break == u"\n" ? u"\r" : u"\r\r");
        document doc;
        doc.replace_selection(text);
        ASSERT_EQ(doc.text(), stored) << "length " << length << ", at " << at;
      }
    }
  }
}

TEST(richtext_document, set_text_replaces_text_and_formats_and_puts_the_caret_at_0) {
  document doc;
  fill(doc, {{u"old", rendered(cfe_bold, 0x0000FF)}});
  doc.set_text(u"new\r\nline");
  EXPECT_EQ(doc.text(), u"new\rline");
  const std::vector<format_run> runs = doc.runs();
  ASSERT_EQ(runs.size(), 1u);
  // A new document's default has cfe_autocolor, which rendered() lacks, so this expectation relies
  // on fill having left rendered() as the default.
  expect_format(runs[0].format, rendered(), "takes the default format");
  EXPECT_EQ(doc.selection().cpMin, 0);
  EXPECT_EQ(doc.selection().cpMax, 0);

  doc.set_text(u"");
  EXPECT_EQ(doc.length(), 0u);
  EXPECT_TRUE(doc.runs().empty());
}

TEST(richtext_document, set_selection_clamps_orders_and_reads_negative_as_the_end) {
  struct selection_case {
    char_range sent;
    char_range kept;
  };
  // The text is five characters long. A negative cpMax means the end, so {2,-1} becomes {2,5}, but
  // a negative cpMin gives a caret at the end whatever cpMax is: {-1,3} becomes {5,5}, not {3,5}.
  const selection_case cases[] = {
      {{1, 3}, {1, 3}},  {{3, 1}, {1, 3}}, {{2, -1}, {2, 5}}, {{0, -7}, {0, 5}},
      {{0, 99}, {0, 5}}, {{7, 9}, {5, 5}}, {{-1, 3}, {5, 5}}, {{4, 4}, {4, 4}},
  };
  document doc;
  doc.set_text(u"hello");
  for (const selection_case& c : cases) {
    doc.set_selection(c.sent);
    EXPECT_EQ(doc.selection().cpMin, c.kept.cpMin) << "sent {" << c.sent.cpMin << "," << c.sent.cpMax << "}";
    EXPECT_EQ(doc.selection().cpMax, c.kept.cpMax) << "sent {" << c.sent.cpMin << "," << c.sent.cpMax << "}";
  }
}

TEST(richtext_document, applies_only_the_masked_property) {
  char_format start = rendered(cfe_italic, 0x123456);
  start.bCharSet = 0;
  // A change record that differs from `start` in every property.
  char_format change{};
  change.dwEffects = cfe_bold | cfe_underline | cfe_strikeout | cfe_autocolor;
  change.crTextColor = 0x0000FF;
  change.yHeight = 400;
  change.bCharSet = 128;
  std::u16string_view(u"Serif").copy(change.szFaceName, 5);

  struct mask_case {
    const char* property;
    std::uint32_t mask;
    // Edits a copy of the starting format into the one expected after the change.
    void (*expect)(char_format&);
  };
  // The change lacks italic while the start has it, so the italic case shows a masked bit being
  // cleared; the other effects show bits being set.
  const mask_case cases[] = {
      {"bold", cfm_bold, [](char_format& f) { f.dwEffects |= cfe_bold; }},
      {"italic", cfm_italic, [](char_format& f) { f.dwEffects &= ~cfe_italic; }},
      {"underline", cfm_underline, [](char_format& f) { f.dwEffects |= cfe_underline; }},
      {"strikeout", cfm_strikeout, [](char_format& f) { f.dwEffects |= cfe_strikeout; }},
      {"colour", cfm_color,
       [](char_format& f) {
         // Automatic colour goes with the colour mask, so this one mask bit brings over both the
         // colour value and cfe_autocolor.
         f.crTextColor = 0x0000FF;
         f.dwEffects |= cfe_autocolor;
       }},
      {"size", cfm_size, [](char_format& f) { f.yHeight = 400; }},
      {"charset", cfm_charset, [](char_format& f) { f.bCharSet = 128; }},
      {"face", cfm_face, [](char_format& f) { std::u16string_view(u"Serif").copy(f.szFaceName, 5); }},
      {"nothing", 0, [](char_format&) {}},
  };
  for (const mask_case& c : cases) {
    document doc;
    fill(doc, {{u"abc", start}});
    change.dwMask = c.mask;
    // Selecting only the middle character forces the run to split in three. With the empty mask
    // nothing differs, and expect_maximal_runs then requires a single run again.
    doc.set_selection({1, 2});
    doc.set_selection_format(change);
    char_format expected = start;
    c.expect(expected);
    expect_format(doc.format_at(1), expected, c.property);
    expect_format(doc.format_at(0), start, std::string(c.property) + ", before the selection");
    expect_format(doc.format_at(2), start, std::string(c.property) + ", after the selection");
    expect_maximal_runs(doc);
  }
}

TEST(richtext_document, a_face_that_fills_the_field_is_cut_to_31_units) {
  char_format change{};
  change.dwMask = cfm_face;
  // Fills the whole field and leaves no terminator, so the document has to cut the name and end it
  // at index 31, the last unit.
  std::fill(std::begin(change.szFaceName), std::end(change.szFaceName), u'F');
  document doc;
  fill(doc, {{u"x", rendered()}});
  doc.set_selection({0, 1});
  doc.set_selection_format(change);
  EXPECT_EQ(face_name(doc.format_at(0)), wide_string(31, u'F'));
  EXPECT_EQ(doc.format_at(0).szFaceName[31], u'\0');
}

TEST(richtext_document, set_default_format_changes_only_masked_properties_of_the_default) {
  document doc;
  const char_format initial = doc.default_format();
  EXPECT_EQ(initial.dwEffects, cfe_autocolor);
  char_format change = rendered(cfe_bold, 0x0000FF);
  // The record also carries bold and red, but with only the size masked the default must keep its
  // automatic colour and take just the height of 280.
  change.dwMask = cfm_size;
  doc.set_default_format(change);
  char_format expected = initial;
  expected.yHeight = 280;
  expect_format(doc.default_format(), expected, "size only");

  doc.set_text(u"x");
  expect_format(doc.format_at(0), expected, "text set afterwards");
}

TEST(richtext_document, inserted_text_takes_the_format_before_it) {
  const char_format plain = rendered();
  const char_format bold = rendered(cfe_bold);
  document doc;
  fill(doc, {{u"a", plain}, {u"bc", bold}});
  doc.set_selection({-1, -1});
  doc.replace_selection(u"XY");
  EXPECT_EQ(doc.text(), u"abcXY");
  EXPECT_EQ(doc.selection().cpMin, 5);
  const std::vector<format_run> runs = doc.runs();
  ASSERT_EQ(runs.size(), 2u);
  // The two inserted characters join the bold run, 2 + 2 = 4, rather than starting a third.
  EXPECT_EQ(runs[1].length, 4u);
  expect_format(runs[1].format, bold, "bcXY");

  // With no character before the caret there is no format to continue, so the default applies.
  document empty;
  empty.set_default_format(bold);
  empty.replace_selection(u"e");
  expect_format(empty.format_at(0), bold, "into an empty document");
}

// Text goes in only at the end: a selection elsewhere is refused and the
// document left as it was.
TEST(richtext_document, text_is_inserted_only_at_the_end) {
  // The text has three characters. Reaching the end is not enough: {1,3} and {2,-1} stop there but
  // start earlier, and they are refused too.
  for (const char_range selection : {char_range{0, 0}, char_range{1, 1}, char_range{1, 3}, char_range{2, -1}}) {
    document doc;
    fill(doc, {{u"ab", rendered()}, {u"c", rendered(cfe_bold)}});
    doc.set_selection(selection);
    EXPECT_THROW(doc.replace_selection(u"X"), std::logic_error) << selection.cpMin << "," << selection.cpMax;
    EXPECT_EQ(doc.text(), u"abc");
    EXPECT_EQ(doc.runs().size(), 2u);
  }
}

TEST(richtext_document, an_empty_selection_formats_nothing_and_format_at_checks_its_bound) {
  document doc;
  fill(doc, {{u"ab", rendered()}});
  doc.set_selection({1, 1});
  doc.set_selection_format(rendered(cfe_bold));
  EXPECT_EQ(doc.runs().size(), 1u);
  expect_format(doc.format_at(1), rendered(), "b");
  // Position 2 equals the length, so it is already out of range.
  EXPECT_THROW(doc.format_at(2), std::out_of_range);
}

// A reference with one format per character, against which random edits
// check the run bookkeeping: splitting, shifting and merging.
class reference_document {
 public:
  void set_text(wide_view t) {
    text = stored(t);
    formats.assign(text.size(), default_format);
    from = to = 0;
  }
  void set_selection(char_range r) {
    const auto clamp = [this](std::int32_t p) {
      return p < 0 ? text.size() : std::min<std::size_t>(static_cast<std::size_t>(p), text.size());
    };
    // Returns before cpMax is looked at. Without this, {-1,3} on five characters would clamp to 5
    // and 3 and be swapped into {3,5} instead of a caret at 5.
    if (r.cpMin < 0) {
      from = to = text.size();
      return;
    }
    from = clamp(r.cpMin);
    to = clamp(r.cpMax);
    if (from > to) std::swap(from, to);
  }
  void replace_selection(wide_view t) {
    const wide_string s = stored(t);
    // Copied before the erase below, which may remove the character it comes from. The new text
    // takes the format of the character before the selection, of the first character when there is
    // none before, or the default in an empty text.
    const char_format f = text.empty() ? default_format : formats[from > 0 ? from - 1 : 0];
    text.replace(from, to - from, s);
    formats.erase(formats.begin() + static_cast<std::ptrdiff_t>(from),
                  formats.begin() + static_cast<std::ptrdiff_t>(to));
    formats.insert(formats.begin() + static_cast<std::ptrdiff_t>(from), s.size(), f);
    from = to = from + s.size();
  }
  void set_selection_format(const char_format& change) {
    // Calls apply_format instead of spelling out the masks, so the model checks which characters
    // change, not what a masked change does. An empty selection makes no pass.
    for (std::size_t p = from; p < to; ++p) formats[p] = apply_format(formats[p], change);
  }

  // text and formats keep the same length, one format per character, and from <= to <= text.size()
  // holds between calls.
  wide_string text;
  std::vector<char_format> formats;
  char_format default_format = initial_default_format();
  std::size_t from = 0;
  std::size_t to = 0;

 private:
  static wide_string stored(wide_view t) {
    wide_string s;
    for (std::size_t i = 0; i < t.size(); ++i) {
      // For CRLF this steps onto the LF, which the next line stores as CR, so the pair yields one
      // character; a lone CR is stored as it is.
      if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
      s.push_back(t[i] == u'\n' ? u'\r' : t[i]);
    }
    return s;
  }
};

TEST(richtext_document, random_edits_agree_with_a_format_per_character) {
  // A fixed seed and plain modulo repeat the same edits on each run, so a reported step can be
  // reproduced.
  std::mt19937 random(20261215);
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const wide_view pieces[] = {u"a", u"bc", u"\r\n", u"\r", u"\n", u"\u8D64", u"\U0001F600", u""};
  char_format changes[5] = {rendered(cfe_bold), rendered(), rendered(cfe_italic, 0x0000FF), {}, {}};
  changes[3].dwMask = cfm_bold;  // bold off, nothing else
  changes[4].dwMask = cfm_size;
  changes[4].yHeight = 300;

  document doc;
  reference_document ref;
  for (int step = 0; step < 4000; ++step) {
    const int length = static_cast<int>(ref.text.size());
    switch (pick(10)) {
      case 0:
        // Resets the text in about one step of eighty, which lets it grow long and gather many
        // runs in between.
        if (pick(8) == 0) {
          doc.set_text(u"xy\r\nz");
          ref.set_text(u"xy\r\nz");
        }
        break;
      case 1:
      case 2:
      case 3: {
        // Each bound runs from -1 to length + 1, so negative, reversed and too large selections
        // all turn up.
        const char_range r{pick(length + 3) - 1, pick(length + 3) - 1};
        doc.set_selection(r);
        ref.set_selection(r);
        break;
      }
      case 4:
      case 5:
      case 6: {  // text goes in at the end
        wide_string t;
        for (int n = pick(4); n > 0; --n) t += pieces[pick(static_cast<int>(std::size(pieces)))];
        // Needed because replace_selection throws for a selection that starts before the end.
        doc.set_selection({-1, -1});
        ref.set_selection({-1, -1});
        doc.replace_selection(t);
        ref.replace_selection(t);
        break;
      }
      default: {
        const char_format& change = changes[pick(static_cast<int>(std::size(changes)))];
        // Formats whatever selection earlier steps left; straight after an insertion that is a
        // bare caret, and nothing may change.
        doc.set_selection_format(change);
        ref.set_selection_format(change);
      }
    }
    ASSERT_EQ(doc.text(), ref.text) << "step " << step;
    ASSERT_EQ(doc.selection().cpMin, static_cast<std::int32_t>(ref.from)) << "step " << step;
    ASSERT_EQ(doc.selection().cpMax, static_cast<std::int32_t>(ref.to)) << "step " << step;
    for (const format_run& r : doc.runs()) {
      for (std::size_t p = r.start; p < r.start + r.length; ++p) {
        ASSERT_TRUE(same_format(r.format, ref.formats[p])) << "step " << step << ", position " << p;
      }
    }
    // The loop above looks only at characters some run covers; this adds that the runs cover the
    // whole text and are merged.
    expect_maximal_runs(doc);
    // expect_maximal_runs uses EXPECT, which does not stop the test, so this ends it at the first
    // bad step.
    if (::testing::Test::HasFailure()) FAIL() << "step " << step;
  }
}

// The command line reserves the markup's size: the rendering then appends
// into that one buffer, and set_text must not give the room away.
TEST(richtext_document, reserved_room_survives_set_text_and_appends) {
  document doc;
  doc.reserve(64);
  doc.set_text(u"");
  // Used only for comparison. The 47 characters stored below fit the 64 reserved, so the address
  // changes only if the room was given up and the text had to grow again.
  const char16_t* const buffer = doc.text().data();
  fill(doc, {{u"a line\r\n", rendered()}, {u"another one, longer than a short string\n", rendered(cfe_bold)}});
  EXPECT_EQ(doc.text(), u"a line\ranother one, longer than a short string\r");
  EXPECT_EQ(doc.text().data(), buffer);
}

}  // namespace
}  // namespace tintweave::richtext
