#include "diagnose/run_table.hpp"

#include <gtest/gtest.h>

#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "diagnose/console_diagnostic.hpp"
#include "diagnose/diagnose_markup.hpp"
#include "tests/support/json_reader.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::json_reader;

std::string run_table_of(wide_view markup, const std::string& name, bool lint = false) {
  richtext::document doc;
  diagnose::run_recorder recorder(doc);
  null_console quiet;
  const auto info = convert_markup(wide_string(markup), recorder, quiet);
  const auto found = diagnose::diagnose_markup(markup, info, {.lint = lint, .text_sources = true});
  return diagnose::write_run_table(
      {name, markup, info, &doc, &recorder.runs(), &found.text_sources, &found.diagnostics});
}

TEST(run_table, sample_document_runs_with_their_formats_and_places) {
  const auto json = json_reader::read(run_table_of(sample_document, "<sample>"));
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ((*json)["input"].text, "<sample>");
  EXPECT_TRUE((*json)["full"].boolean);
  EXPECT_EQ((*json)["stop"]["offset"].number, 152);
  EXPECT_EQ((*json)["stop"]["line"].number, 7) << "after the last line break";
  EXPECT_EQ((*json)["stop"]["column"].number, 1);
  EXPECT_EQ((*json)["unmatched"].number, 0);
  EXPECT_TRUE((*json)["diagnostics"].items.empty());

  const auto& runs = (*json)["runs"].items;
  ASSERT_EQ(runs.size(), 12u);
  const auto& green = runs[2];  // the character inside the green font
  EXPECT_EQ(green["text"].text, "\xE7\xB7\x91");
  EXPECT_EQ(green["color"].text, "#008000");
  EXPECT_TRUE(green["strike"].boolean);
  EXPECT_FALSE(green["bold"].boolean);
  EXPECT_EQ(green["source"]["offset"].number, 47);
  EXPECT_EQ(green["source"]["length"].number, 1);
  EXPECT_EQ(green["source"]["column"].number, 48);
  const auto& bold = runs[8];
  EXPECT_EQ(bold["text"].text, "bold-italic-underline");
  EXPECT_TRUE(bold["bold"].boolean && bold["italic"].boolean && bold["underline"].boolean);
  EXPECT_EQ(bold["color"].text, "#ff0000");
  EXPECT_EQ(bold["source"]["line"].number, 4);
  EXPECT_EQ(bold["source"]["column"].number, 4);
  EXPECT_EQ(runs[11]["text"].text, "1\n") << "a CR LF is one \\n";
}

TEST(run_table, names_that_are_not_utf8_and_texts_with_controls_stay_valid_json) {
  const std::string table = run_table_of(u"\"a\\\t\x01<b>\U0001F600</b>", "bad\xFFname.txt");
  const auto json = json_reader::read(table);
  ASSERT_TRUE(json.has_value()) << table;
  EXPECT_EQ((*json)["input"].text, "bad\xEF\xBF\xBDname.txt");
  EXPECT_EQ((*json)["runs"].items[0]["text"].text, "\"a\\\t\x01");
  EXPECT_EQ((*json)["runs"].items[1]["text"].text, "\xF0\x9F\x98\x80");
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
  const colour_case cases[] = {
      {u"<font color=\"#\u00A0ff\">x</font>", "#0000ff", ""},
      {u"<font color=\"#\u3000ff\">x</font>", "#0000ff", ""},
      {u"<font color=\"# -0x1\">x</font>", "#ffffff", ""},
      {u"<font color=\"#\u00A0zz\">x</font>", "#000000",
       "'#\xC2\xA0zz' holds no hexadecimal number: it is rendered black"},
      {u"<font color=#fff>x</font>", "#000fff", "'#fff' is read as #000fff, not as a short form of #ffffff"},
  };
  for (const colour_case& c : cases) {
    const std::string table = run_table_of(c.markup, "<input>", true);
    const auto json = json_reader::read(table);
    ASSERT_TRUE(json.has_value()) << table;
    EXPECT_EQ((*json)["runs"].items.at(0)["color"].text, c.colour) << table;
    const auto& notes = (*json)["diagnostics"].items;
    if (*c.note == 0) {
      EXPECT_TRUE(notes.empty()) << table;
    } else {
      ASSERT_EQ(notes.size(), 1u) << table;
      EXPECT_EQ(notes[0]["message"].text, c.note);
    }
  }
}

TEST(console_diagnostic, prints_the_warning_only_for_a_text_not_matched_in_full) {
  string_console full;
  diagnose::write_stop_diagnostic(full, sample_document, "<input>");
  EXPECT_EQ(full.text, "");
  string_console partial;
  diagnose::write_stop_diagnostic(partial, u"<b>x", "<input>");
  EXPECT_EQ(partial.text,
            "<input>:1:2: warning: the text ends before <b> is closed; 3 characters after this point were not "
            "matched\n  <b>x\n   ^\n<input>:1:1: note: <b> opened here is never closed\n  <b>x\n  ^\n");
}

}  // namespace
