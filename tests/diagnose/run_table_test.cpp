/*
 * Checks the JSON table that describes a converted document's runs, and the warning printed when
 * markup is not matched to its end. The table tests share one helper that converts the markup,
 * diagnoses it and writes the table from both results. They parse that text back strictly, so
 * broken escaping fails before any value is compared. The last test needs no document and hands
 * the text straight to the warning's writer.
 */
#include "diagnose/run_table.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "diagnose/console_diagnostic.hpp"
#include "diagnose/diagnose_markup.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;
using json = nlohmann::json;

// Conversion goes first because the diagnosis needs the stop info it returns. The table gets
// pointers into doc, recorder and found, so it is written while these locals still live.
std::string run_table_of(wide_view markup, const std::string& name, bool lint = false) {
  richtext::document doc;
  diagnose::run_recorder recorder(doc);
  null_console quiet;
  const auto info = convert_markup(wide_string(markup), recorder, quiet);
  const auto found = diagnose::diagnose_markup(markup, info, {.lint = lint, .text_sources = true});
  return diagnose::write_run_table(
      {name, markup, info, &doc, &recorder.runs(), &found.text_sources, &found.diagnostics});
}

// The table read strictly (RFC 8259, UTF-8 only); discarded when it is not JSON.
json read_json(const std::string& text) { return json::parse(text, nullptr, false); }

TEST(run_table, sample_document_runs_with_their_formats_and_places) {
  const json table = read_json(run_table_of(sample_document, "<sample>"));
  ASSERT_FALSE(table.is_discarded());
  EXPECT_EQ(table.at("input"), "<sample>");
  EXPECT_TRUE(table.at("full").get<bool>());
  EXPECT_EQ(table.at("stop").at("offset"), 152);
  EXPECT_EQ(table.at("stop").at("line"), 7) << "after the last line break";
  EXPECT_EQ(table.at("stop").at("column"), 1);
  EXPECT_EQ(table.at("unmatched"), 0);
  EXPECT_TRUE(table.at("diagnostics").empty());

  const json& runs = table.at("runs");
  ASSERT_EQ(runs.size(), 12u);
  const json& green = runs.at(2);  // the character inside the green font
  EXPECT_EQ(green.at("text"), "\xE7\xB7\x91");
  EXPECT_EQ(green.at("color"), "#008000");
  EXPECT_TRUE(green.at("strike").get<bool>());
  EXPECT_FALSE(green.at("bold").get<bool>());
  // Offsets count from 0 and columns from 1, so offset 47 on the first line is column 48.
  EXPECT_EQ(green.at("source").at("offset"), 47);
  EXPECT_EQ(green.at("source").at("length"), 1);
  EXPECT_EQ(green.at("source").at("column"), 48);
  const json& bold = runs.at(8);
  EXPECT_EQ(bold.at("text"), "bold-italic-underline");
  EXPECT_TRUE(bold.at("bold").get<bool>() && bold.at("italic").get<bool>() && bold.at("underline").get<bool>());
  EXPECT_EQ(bold.at("color"), "#ff0000");
  EXPECT_EQ(bold.at("source").at("line"), 4);
  EXPECT_EQ(bold.at("source").at("column"), 4);
  EXPECT_EQ(runs.at(11).at("text"), "1\n") << "a CR LF is one \\n";
}

// The single byte 0xFF is not UTF-8 and comes back as one U+FFFD. The quote, backslash, tab and
// U+0001 must be escaped in the table for the strict reading to return them unchanged.
TEST(run_table, names_that_are_not_utf8_and_texts_with_controls_stay_valid_json) {
  const std::string text = run_table_of(u"\"a\\\t\x01<b>\U0001F600</b>", "bad\xFFname.txt");
  const json table = read_json(text);
  ASSERT_FALSE(table.is_discarded()) << text;
  EXPECT_EQ(table.at("input"), "bad\xEF\xBF\xBDname.txt");
  EXPECT_EQ(table.at("runs").at(0).at("text"), "\"a\\\t\x01");
  EXPECT_EQ(table.at("runs").at(1).at("text"), "\xF0\x9F\x98\x80");
}

// The colour a run gets and what the lint note says of its value come from
// one reading of the digits: white space before them is any the grammar
// knows, not only ASCII's.
TEST(run_table, the_run_colour_and_the_lint_note_agree_on_a_hex_value) {
  struct colour_case {
    const char16_t* markup;
    const char* colour;
    const char* note;  // empty when the value needs none
  };
  // The digits are read as a number, not as colour pairs: ff gives #0000ff, fff gives #000fff, and
  // -0x1 is minus one, whose low 24 bits are all ones. With no digits, as in zz, the colour is
  // black and a note says so.
  const colour_case cases[] = {
      {u"<font color=\"#\u00A0ff\">x</font>", "#0000ff", ""},
      {u"<font color=\"#\u3000ff\">x</font>", "#0000ff", ""},
      {u"<font color=\"# -0x1\">x</font>", "#ffffff", ""},
      {u"<font color=\"#\u00A0zz\">x</font>", "#000000",
       "'#\xC2\xA0zz' holds no hexadecimal number: it is rendered black"},
      {u"<font color=#fff>x</font>", "#000fff", "'#fff' is read as #000fff, not as a short form of #ffffff"},
  };
  for (const colour_case& c : cases) {
    const std::string text = run_table_of(c.markup, "<input>", true);
    const json table = read_json(text);
    ASSERT_FALSE(table.is_discarded()) << text;
    EXPECT_EQ(table.at("runs").at(0).at("color"), c.colour) << text;
    const json& notes = table.at("diagnostics");
    if (*c.note == 0) {
      EXPECT_TRUE(notes.empty()) << text;
    } else {
      // Ends the test when the note is missing, because indexing an empty const array is
      // undefined.
      ASSERT_EQ(notes.size(), 1u) << text;
      EXPECT_EQ(notes[0].at("message"), c.note);
    }
  }
}

TEST(console_diagnostic, prints_the_warning_only_for_a_text_not_matched_in_full) {
  string_console full;
  diagnose::write_stop_diagnostic(full, sample_document, "<input>");
  EXPECT_EQ(full.text, "");
  string_console partial;
  // Matching stops at offset 1, hence column 2 and 4 - 1 = 3 unmatched characters. The note points
  // back to offset 0, where the element opens; each caret is indented by two spaces plus its
  // column less one.
  diagnose::write_stop_diagnostic(partial, u"<b>x", "<input>");
  EXPECT_EQ(partial.text,
            "<input>:1:2: warning: the text ends before <b> is closed; 3 characters after this point were not "
            "matched\n  <b>x\n   ^\n<input>:1:1: note: <b> opened here is never closed\n  <b>x\n  ^\n");
}

}  // namespace
