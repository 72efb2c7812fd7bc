// tw_convert: every format and option against the core's writers, places in
// the caller's units, the diagnostics and run table against what the command
// line writes for the same markup, and callbacks that stop the conversion.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "convert/convert_markup.hpp"
#include "diagnose/source_location.hpp"
#include "markup/markup_scan.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "tests/api/c_records.hpp"
#include "tests/support/examples_file.hpp"
#include "tests/support/recording_rich_edit.hpp"
#include "text/utf.hpp"
#include "tintweave/tintweave.h"

namespace {

using namespace tintweave;
using tintweave::testing::text_of;
using tintweave::testing::widened;

// Lets a unique_ptr release results through the library that made them, also when a failed ASSERT
// leaves a test early.
struct result_deleter {
  void operator()(tw_result* r) const { tw_result_free(r); }
};
using result_ptr = std::unique_ptr<tw_result, result_deleter>;

// The result can be null, as after a refused argument or a stop, so tests check the status before
// they follow it.
struct converted {
  tw_status status;
  result_ptr result;
};

// The size tells the library how much of the structure the caller knows, and 0 is refused. All
// other members start as zero.
tw_options defaults() {
  tw_options o{};
  o.size = sizeof o;
  return o;
}

// Starts from a null pointer and takes ownership of whatever the call sets, so a result that comes
// with an error status is freed as well.
converted convert(std::string_view markup, tw_options o = defaults()) {
  tw_result* r = nullptr;
  const tw_status status = tw_convert(markup.data(), markup.size(), &o, &r);
  return {status, result_ptr(r)};
}

// Copies by size rather than up to a NUL. The copy also outlives the result, which lets callers
// pass a temporary one.
std::string output_of(const tw_result& r) { return std::string(r.output, r.output_size); }

tw_options with_format(tw_format format) {
  tw_options o = defaults();
  o.format = format;
  return o;
}

// Holds a format change, a CR LF, Japanese text and a surrogate pair in a format of its own, so
// that the writers have more than plain ASCII to agree on.
constexpr const char* mixed = "a<b>bold</b>\r\n<font color=red>\xE6\x97\xA5\xE6\x9C\xAC<i>\xF0\x9F\x98\x80</i></font>";

TEST(tw_convert, writes_every_format_as_the_cores_writers_do) {
  richtext::document doc;
  string_console quiet;
  convert_markup(from_utf8(mixed), doc, quiet);
  // The options passed below name no title, yet the RTF is expected to carry "Tintweave", while
  // the HTML matches the writer's own defaults. TW_FORMAT_NONE gives an empty output, not a
  // missing one.
  const struct {
    tw_format format;
    std::string expected;
  } cases[] = {
      {TW_FORMAT_RTF, richtext::write_rtf(doc, {.title = "Tintweave"})},
      {TW_FORMAT_HTML, richtext::write_html(doc)},
      {TW_FORMAT_HTML_FRAGMENT, richtext::write_html(doc, {.fragment = true})},
      {TW_FORMAT_TEXT, richtext::write_text(doc)},
      {TW_FORMAT_ANSI, richtext::write_ansi(doc)},
      {TW_FORMAT_NONE, ""},
  };
  for (const auto& c : cases) {
    const converted got = convert(mixed, with_format(c.format));
    ASSERT_EQ(got.status, TW_OK) << c.format;
    EXPECT_EQ(output_of(*got.result), c.expected) << c.format;
    // The byte after the counted output must be a NUL, also where the output is empty.
    EXPECT_EQ(got.result->output[got.result->output_size], '\0');
    EXPECT_TRUE(got.result->full);
  }
  // No options at all: RTF.
  tw_result* r = nullptr;
  // Null options must give the same bytes as the RTF case at the head of the table, its title
  // included.
  ASSERT_EQ(tw_convert(mixed, std::strlen(mixed), nullptr, &r), TW_OK);
  EXPECT_EQ(output_of(*r), cases[0].expected);
  tw_result_free(r);
}

TEST(tw_convert, options_title_line_ends_and_byte_order_mark) {
  richtext::document doc;
  string_console quiet;
  convert_markup(u"x", doc, quiet);
  // A letter beyond ASCII and angle brackets show that the title reaches the writers as UTF-8 and
  // is escaped by them alone.
  const std::string title = "Caf\xC3\xA9 <menu>";
  tw_options o = with_format(TW_FORMAT_HTML);
  // The options hold only a pointer into title, so the string has to live until the last
  // conversion that uses them.
  o.title = title.c_str();
  EXPECT_EQ(output_of(*convert("x", o).result), richtext::write_html(doc, {.title = title}));
  o.format = TW_FORMAT_RTF;
  EXPECT_EQ(output_of(*convert("x", o).result), richtext::write_rtf(doc, {.title = title}));

  o = with_format(TW_FORMAT_TEXT);
  o.line_end = TW_LINE_END_CRLF;
  // The markup has a bare LF and a CR LF. Each counts as one break and comes out in the convention
  // asked for, whichever it was in the input.
  EXPECT_EQ(output_of(*convert("a\nb<b>\r\nc</b>", o).result), "a\r\nb\r\nc");
  o.line_end = TW_LINE_END_LF;
  EXPECT_EQ(output_of(*convert("a\nb<b>\r\nc</b>", o).result), "a\nb\nc");

  // The mark is dropped unless kept; places count it either way.
  const std::string marked =
      "\xEF\xBB\xBF"
      "a<b>c";
  o = with_format(TW_FORMAT_TEXT);
  converted dropped = convert(marked, o);
  EXPECT_EQ(output_of(*dropped.result), "ac");
  // The stop is at the unclosed <b>. Before it lie the mark, three bytes or one unit, and the "a",
  // which makes 4 bytes and 2 units even though the mark is not in the output.
  EXPECT_EQ(dropped.result->stop.utf8_offset, 4u);
  EXPECT_EQ(dropped.result->stop.utf16_offset, 2u);
  o.keep_bom = 1;
  converted kept = convert(marked, o);
  EXPECT_EQ(output_of(*kept.result),
            "\xEF\xBB\xBF"
            "ac");
  EXPECT_EQ(kept.result->stop.utf8_offset, 4u);
  EXPECT_EQ(kept.result->stop.utf16_offset, 2u);
}

TEST(tw_convert, lint_adds_notes_only_when_asked) {
  tw_options o = with_format(TW_FORMAT_NONE);
  // The same markup without lint is the control: a count of 0 here shows that the note below comes
  // from the option.
  EXPECT_EQ(convert("<font color=Red>x</font>", o).result->diagnostic_count, 0u);
  o.lint = 1;
  const converted linted = convert("<font color=Red>x</font>", o);
  ASSERT_EQ(linted.result->diagnostic_count, 1u);
  // The note belongs to the result, so linted has to stay alive while the reference is in use.
  const tw_diagnostic& note = *linted.result->diagnostics[0];
  EXPECT_EQ(note.severity, TW_SEVERITY_NOTE);
  // "<font color=" is 12 units long, so the note points at the value and not at the tag. Columns
  // count from 1, hence 13.
  EXPECT_EQ(note.position.utf16_offset, 12u);
  EXPECT_EQ(note.position.column, 13u);
  EXPECT_NE(std::string(note.message).find("'Red'"), std::string::npos);
}

// Structures from older and newer headers; refusals leave no result.
TEST(tw_convert, reads_options_of_any_size_and_refuses_what_it_cannot_honour) {
  // Stands for a caller whose header ended after the format: just the leading members, with a size
  // to match. The library must not read past that size.
  struct {
    size_t size;
    tw_format format;
  } older;
  std::memset(&older, 0, sizeof older);  // as the header asks: padding included
  older.size = sizeof older;
  older.format = TW_FORMAT_TEXT;
  tw_result* r = nullptr;
  ASSERT_EQ(tw_convert("a<b>b</b>", 9, reinterpret_cast<const tw_options*>(&older), &r), TW_OK);
  EXPECT_EQ(output_of(*r), "ab");
  tw_result_free(r);

  // Stands for a caller with a later header: the known options followed by a member the library
  // has not heard of. The size covers both.
  struct {
    tw_options known;
    int future;
  } newer;
  std::memset(&newer, 0, sizeof newer);
  newer.known.size = sizeof newer;
  newer.known.format = TW_FORMAT_TEXT;
  ASSERT_EQ(tw_convert("a", 1, &newer.known, &r), TW_OK) << "zeros beyond what is known are fine";
  tw_result_free(r);
  // A non-zero value in the unknown part asks for something the library cannot do, so it has to
  // refuse rather than ignore it.
  newer.future = 1;
  // A non-null value that is never followed or freed. It is there so that the check below can tell
  // a reset pointer from one left alone.
  r = reinterpret_cast<tw_result*>(&newer);
  EXPECT_EQ(tw_convert("a", 1, &newer.known, &r), TW_ERROR_ARGUMENT);
  EXPECT_EQ(r, nullptr);

  tw_options bad = with_format(static_cast<tw_format>(7));
  EXPECT_EQ(convert("a", bad).status, TW_ERROR_ARGUMENT);
  bad = with_format(TW_FORMAT_TEXT);
  // A size of 0 does not even cover the size member itself, so the otherwise valid options are
  // refused.
  bad.size = 0;
  EXPECT_EQ(convert("a", bad).status, TW_ERROR_ARGUMENT);
  // Without a place for the result the call is refused, although null options alone are fine.
  EXPECT_EQ(tw_convert("a", 1, nullptr, nullptr), TW_ERROR_ARGUMENT);
  EXPECT_EQ(tw_convert(nullptr, 1, nullptr, &r), TW_ERROR_ARGUMENT);
  // Null markup is an error only when the size claims there is some: 1 is refused above, 0
  // converts as empty text.
  ASSERT_EQ(tw_convert(nullptr, 0, nullptr, &r), TW_OK);
  EXPECT_FALSE(r->hit);
  tw_result_free(r);
  tw_result_free(nullptr);
}

// The old functions keep what they took and refused.
TEST(tw_convert, the_older_functions_refuse_the_new_formats) {
  for (const tw_format f : {TW_FORMAT_JSON, TW_FORMAT_HTML_FRAGMENT, TW_FORMAT_NONE}) {
    char* out = nullptr;
    size_t size = 1;
    // The formats are valid for tw_convert, so this refusal belongs to the older function and not
    // to the values.
    EXPECT_EQ(tw_convert_utf8("a", 1, f, nullptr, nullptr, &out, &size, nullptr), TW_ERROR_ARGUMENT);
    EXPECT_EQ(out, nullptr);
  }
}

// Each place as UTF-8 bytes of the caller's text and as UTF-16 units, on
// text with CR LF, Japanese and characters beyond U+FFFF, from UTF-8 and
// from UTF-16 input alike.
TEST(tw_convert, places_count_the_callers_bytes_and_utf16_units) {
  // Each markup has a fault, a surplus end tag, an unclosed tag or an odd attribute, so that there
  // is a place to report behind characters whose byte and unit counts differ.
  const std::string cases[] = {
      "a\r\n\xE6\x97\xA5\xE6\x9C\xAC<b>\xF0\x9F\x98\x80</b></b>rest",
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\r\n\r\n\xE6\x97\xA5<i>x",
      "\xE6\x97\xA5\r\n<font color=Red>\xF0\x9F\x98\x80</font>\r\n<b a/b>x</b>",
  };
  for (const std::string& markup : cases) {
    const wide_string wide = from_utf8(markup);
    // Lint is on to get more diagnostics, and with them more places to check.
    tw_options o = with_format(TW_FORMAT_NONE);
    o.lint = 1;
    const converted got = convert(markup, o);
    ASSERT_EQ(got.status, TW_OK);
    const tw_result& r = *got.result;
    EXPECT_FALSE(r.full) << markup;
    parse_result record;
    // The core's own reader, run on the UTF-16 text, says where the stop must be.
    EXPECT_EQ(r.stop.utf16_offset, read_markup(wide, record).stop) << markup;
    // Gathers the stop, the place of each diagnostic and those of the notes attached to it, so
    // that one loop can check them alike.
    std::vector<tw_position> places{r.stop};
    for (size_t i = 0; i < r.diagnostic_count; ++i) {
      places.push_back(r.diagnostics[i]->position);
      for (size_t n = 0; n < r.diagnostics[i]->note_count; ++n) places.push_back(r.diagnostics[i]->notes[n]->position);
    }
    EXPECT_GE(places.size(), 2u) << "a warning at least";
    for (const tw_position& p : places) {
      ASSERT_LE(p.utf16_offset, wide.size());
      // Both offsets must cut the text at the same spot: the bytes before one are the UTF-8 of the
      // units before the other. In the third case 日 and CR LF take 5 bytes but 3 units.
      EXPECT_EQ(markup.substr(0, p.utf8_offset), to_utf8(wide.substr(0, p.utf16_offset))) << markup;
      const auto at = diagnose::locate(wide, p.utf16_offset);
      EXPECT_EQ(p.line, at.line);
      EXPECT_EQ(p.column, at.column);
    }

    // The same options with UTF-16 input, where the size counts units and not bytes. The UTF-8
    // offset must still be the one the text would have as UTF-8.
    tw_options o16 = o;
    o16.encoding = TW_ENCODING_UTF16;
    tw_result* r16 = nullptr;
    ASSERT_EQ(tw_convert(wide.data(), wide.size(), &o16, &r16), TW_OK);
    EXPECT_EQ(r16->stop.utf8_offset, r.stop.utf8_offset);
    EXPECT_EQ(r16->stop.utf16_offset, r.stop.utf16_offset);
    EXPECT_EQ(r16->diagnostic_count, r.diagnostic_count);
    tw_result_free(r16);
  }
  // A known place: the surplus end tag after "a CR LF 日本<b>😀</b>".
  const converted known = convert(cases[0], with_format(TW_FORMAT_NONE));
  // The units add up as 1 for a, 2 for CR LF, 2 for 日本, 3 for <b>, 2 for 😀 and 4 for </b>: 14.
  EXPECT_EQ(known.result->stop.utf16_offset, 14u);
  // In bytes the same stretch is 1 + 2 + 6 + 3 + 4 + 4 = 20.
  EXPECT_EQ(known.result->stop.utf8_offset, 20u);
  EXPECT_EQ(known.result->stop.line, 2u);
  // The column counts 😀 as one character although it is two units: 2 + 3 + 1 + 4 = 10 characters
  // stand before the tag on its line, so it is at 11.
  EXPECT_EQ(known.result->stop.column, 11u);
}

TEST(tw_code_points, turns_utf16_offsets_into_code_points_and_utf8_bytes) {
  // a, CR LF, 日, 😀 (a pair), a lone high surrogate, b: offsets of each
  // unit boundary, given out of order, and past the end.
  const std::uint16_t units[] = {'a', '\r', '\n', 0x65E5, 0xD83D, 0xDE00, 0xD800, 'b'};
  // Offset 5 falls inside the pair and counts as its end, giving the same 5 and 10 as offset 6.
  // The lone surrogate takes three bytes, from 10 to 13, and 99 is cut back to the end of the
  // text.
  const struct {
    size_t utf16, code_points, utf8;
  } cases[] = {
      {8, 7, 14}, {0, 0, 0}, {3, 3, 3}, {4, 4, 6}, {5, 5, 10}, {6, 5, 10}, {7, 6, 13}, {99, 7, 14}, {1, 1, 1},
  };
  // The two output arrays get their full size up front because the function writes through their
  // data pointers. The offsets are filled in the loop below.
  std::vector<size_t> offsets, code_points(std::size(cases)), utf8(std::size(cases));
  for (const auto& c : cases) offsets.push_back(c.utf16);
  ASSERT_EQ(tw_code_points(units, std::size(units), TW_ENCODING_UTF16, offsets.data(), offsets.size(),
                           code_points.data(), utf8.data()),
            TW_OK);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(code_points[i], cases[i].code_points) << cases[i].utf16;
    EXPECT_EQ(utf8[i], cases[i].utf8) << cases[i].utf16;
  }
  // The same markup in UTF-8 (the lone surrogate cannot be: U+FFFD in its
  // place, as long), one array at a time.
  const std::string bytes =
      "a\r\n\xE6\x97\xA5\xF0\x9F\x98\x80\xEF\xBF\xBD"
      "b";
  std::vector<size_t> from_bytes(std::size(cases));
  // The offsets still count UTF-16 units although the text is now UTF-8. Either output array may
  // be null when the caller does not want it.
  ASSERT_EQ(tw_code_points(bytes.data(), bytes.size(), TW_ENCODING_UTF8, offsets.data(), offsets.size(),
                           from_bytes.data(), nullptr),
            TW_OK);
  EXPECT_EQ(from_bytes, code_points);
  ASSERT_EQ(tw_code_points(bytes.data(), bytes.size(), TW_ENCODING_UTF8, offsets.data(), offsets.size(), nullptr,
                           from_bytes.data()),
            TW_OK);
  EXPECT_EQ(from_bytes, utf8);

  // Refusals write nothing.
  size_t untouched = 42;
  // The text is bad only at its second byte, so the 42 shows that nothing was written before the
  // error was found.
  EXPECT_EQ(tw_code_points("a\xFF", 2, TW_ENCODING_UTF8, offsets.data(), 1, &untouched, nullptr), TW_ERROR_ENCODING);
  EXPECT_EQ(untouched, 42u);
  EXPECT_EQ(tw_code_points(nullptr, 1, TW_ENCODING_UTF8, offsets.data(), 1, &untouched, nullptr), TW_ERROR_ARGUMENT);
  EXPECT_EQ(tw_code_points("a", 1, TW_ENCODING_UTF8, nullptr, 1, &untouched, nullptr), TW_ERROR_ARGUMENT);
  EXPECT_EQ(untouched, 42u);
  // With both counts at 0 there is nothing to read or write, and all the pointers may be null.
  EXPECT_EQ(tw_code_points(nullptr, 0, TW_ENCODING_UTF16, nullptr, 0, nullptr, nullptr), TW_OK);
}

TEST(tw_convert, invalid_utf8_is_one_error_at_its_byte) {
  const converted got = convert("\xE6\x97\xA5\r\nab\xFF", with_format(TW_FORMAT_TEXT));
  ASSERT_EQ(got.status, TW_ERROR_ENCODING);
  // Unlike a refused argument, a decoding error comes with a result, which carries the diagnostic.
  // The assertion guards the lines below, which follow the pointer.
  ASSERT_NE(got.result, nullptr);
  EXPECT_EQ(got.result->output_size, 0u);
  ASSERT_EQ(got.result->diagnostic_count, 1u);
  const tw_diagnostic& e = *got.result->diagnostics[0];
  EXPECT_EQ(e.severity, TW_SEVERITY_ERROR);
  EXPECT_STREQ(e.message, "invalid UTF-8");
  // 日 is 3 bytes, CR LF 2 and "ab" 2, so the bad byte is at 7. In units that is 1 + 2 + 2 = 5, and
  // on the second line it follows two characters.
  EXPECT_EQ(e.position.utf8_offset, 7u);
  EXPECT_EQ(e.position.utf16_offset, 5u);
  EXPECT_EQ(e.position.line, 2u);
  EXPECT_EQ(e.position.column, 3u);
}

// ---- The command line's JSON for the same markup ----
#ifndef _WIN32

std::string run_cli_json(const std::string& markup, bool lint) {
  const std::string path = ::testing::TempDir() + "tw_convert_cli_input.txt";
  // Binary mode keeps the line ends as given. The stream is a temporary, closed at the end of this
  // statement, so the file is complete before the command reads it.
  std::ofstream(path, std::ios::binary) << markup;
  const std::string command =
      std::string(TINTWEAVE_CLI) + " -q " + (lint ? "--lint " : "") + "-f json -o - - < '" + path + "' 2>/dev/null";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  // Reads until fread returns 0. Appending by count keeps the bytes exactly as the command wrote
  // them.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

const char* severity_text(tw_severity s) { return s == TW_SEVERITY_WARNING ? "warning" : "note"; }

// The function returns void because ASSERT needs that. A failed one leaves this function only, so
// the caller's loop goes on to the next example.
void expect_same_as_the_command_line(const tintweave::testing::example& e, bool lint) {
  const std::string cli = run_cli_json(e.markup, lint);
  tw_options o = with_format(TW_FORMAT_JSON);
  o.lint = lint ? 1 : 0;
  // The command reads its markup from standard input, so the name has to be given here for the two
  // outputs to match byte for byte.
  o.input_name = "<stdin>";
  const converted got = convert(e.markup, o);
  ASSERT_EQ(got.status, TW_OK) << e.heading;
  EXPECT_EQ(output_of(*got.result), cli) << e.heading;

  // With exceptions turned off, text that is not JSON gives a discarded value, which the next line
  // reports along with the text.
  const nlohmann::json table = nlohmann::json::parse(cli, nullptr, false);
  ASSERT_FALSE(table.is_discarded()) << e.heading << ": " << cli;
  const nlohmann::json& listed = table.at("diagnostics");
  // Flattens the tree of diagnostics and notes, because the JSON lists both on one level.
  std::vector<const tw_diagnostic*> flat;
  for (size_t i = 0; i < got.result->diagnostic_count; ++i) {
    flat.push_back(got.result->diagnostics[i]);
    for (size_t n = 0; n < got.result->diagnostics[i]->note_count; ++n) {
      flat.push_back(got.result->diagnostics[i]->notes[n]);
    }
  }
  ASSERT_EQ(flat.size(), listed.size()) << e.heading;
  // The command line lists them in position order, lint notes among the
  // warning's own; here the warning's notes hang from it: each listed one is
  // looked up.
  for (const auto& item : listed) {
    // An entry is set to null once matched and skipped from then on. With the counts equal, each
    // listed item therefore needs an entry of its own, and duplicates cannot share one.
    const auto same = std::find_if(flat.begin(), flat.end(), [&item](const tw_diagnostic* d) {
      return d != nullptr && item.at("severity") == severity_text(d->severity) && item.at("message") == d->message &&
             item.at("offset") == d->position.utf16_offset && item.at("line") == d->position.line &&
             item.at("column") == d->position.column;
    });
    ASSERT_NE(same, flat.end()) << e.heading << ": " << item.at("message");
    const wide_string wide = from_utf8(e.markup);
    EXPECT_EQ(e.markup.substr(0, (*same)->position.utf8_offset),
              to_utf8(wide.substr(0, (*same)->position.utf16_offset)));
    *same = nullptr;
  }
  EXPECT_EQ(table.at("stop").at("offset"), got.result->stop.utf16_offset) << e.heading;
  EXPECT_EQ(table.at("full").get<bool>(), got.result->full != 0) << e.heading;
}

TEST(tw_convert, diagnostics_and_run_table_are_the_command_lines) {
  for (const char* file : {"stop_examples.txt", "lint_examples.txt"}) {
    const auto examples = tintweave::testing::load_examples(std::string(TINTWEAVE_DIAGNOSE_EXAMPLES) + "/" + file);
    // Without this an empty or unread file would pass, since the loop would have nothing to
    // compare.
    ASSERT_FALSE(examples.empty()) << file;
    for (const auto& e : examples) expect_same_as_the_command_line(e, std::strcmp(file, "lint_examples.txt") == 0);
  }
}

#endif

// ---- Callbacks that stop ----

int append_report(void* context, const char* utf8, size_t size) {
  static_cast<std::string*>(context)->append(utf8, size);
  return 0;
}

TEST(tw_convert, a_report_callback_that_returns_non_zero_stops_it) {
  std::string report;
  tw_options o = with_format(TW_FORMAT_TEXT);
  o.report = append_report;
  o.report_context = &report;
  ASSERT_EQ(convert(mixed, o).status, TW_OK);
  string_console core;
  richtext::document doc;
  convert_markup(from_utf8(mixed), doc, core);
  EXPECT_EQ(report, core.text) << "the report is the core's, byte for byte";
  // Its input line comes from the caller's bytes: a mark dropped must not
  // come with them, and UTF-16 gives the same line.
  report.clear();
  ASSERT_EQ(convert("\xEF\xBB\xBF" + std::string(mixed), o).status, TW_OK);
  EXPECT_EQ(report, core.text);
  report.clear();
  const wide_string wide = from_utf8(mixed);
  tw_options utf16 = o;
  utf16.encoding = TW_ENCODING_UTF16;
  tw_result* result = nullptr;
  ASSERT_EQ(tw_convert(wide.data(), wide.size(), &utf16, &result), TW_OK);
  tw_result_free(result);
  EXPECT_EQ(report, core.text);

  int calls = 0;
  // Only the first call returns non-zero, and 42 rather than -1 or 1. Had the library gone on
  // regardless, the count would rise above 1.
  o.report = [](void* context, const char*, size_t) { return ++*static_cast<int*>(context) == 1 ? 42 : 0; };
  o.report_context = &calls;
  const converted stopped = convert(mixed, o);
  EXPECT_EQ(stopped.status, TW_STOPPED);
  // A stop leaves no partial result behind, unlike invalid UTF-8, which does come with one.
  EXPECT_EQ(stopped.result, nullptr);
  EXPECT_EQ(calls, 1) << "nothing is written after the stop";
  EXPECT_STREQ(tw_status_message(TW_STOPPED), "stopped by a callback");
}

// Records the status callbacks as the core's recording does; returns
// non-zero from call `stop_at` (counted from 1), none when 0.
struct stopping_target {
  tintweave::testing::recording_rich_edit log;
  int calls = 0;
  int stop_at = 0;

  // The count goes up before the comparison, so the first call is 1 and a stop_at of 0 is not
  // reached.
  int next() { return ++calls == stop_at ? -1 : 0; }
  static stopping_target& self(void* c) { return *static_cast<stopping_target*>(c); }
  // The context is this object's address, so it must outlive the target and stay where it is. The
  // size is set for the same reason as in the options.
  tw_target target() {
    tw_target t{};
    t.size = sizeof t;
    t.context = this;
    // Each callback records first and asks next() afterwards, so the call that stops the
    // conversion is in the log too.
    t.set_default_format = [](void* c, const tw_char_format* f) {
      self(c).log.set_default_format(widened(f));
      return self(c).next();
    };
    t.set_text = [](void* c, const uint16_t* s, size_t n) {
      self(c).log.set_text(text_of(s, n));
      return self(c).next();
    };
    t.set_selection = [](void* c, int32_t min, int32_t max) {
      self(c).log.set_selection({min, max});
      return self(c).next();
    };
    t.replace_selection = [](void* c, const uint16_t* s, size_t n) {
      self(c).log.replace_selection(text_of(s, n));
      return self(c).next();
    };
    t.set_selection_format = [](void* c, const tw_char_format* f) {
      self(c).log.set_selection_format(widened(f));
      return self(c).next();
    };
    return t;
  }
};

TEST(tw_convert, a_target_gets_the_cores_calls_and_may_stop_them) {
  tintweave::testing::recording_rich_edit expected;
  string_console quiet;
  convert_markup(from_utf8(mixed), expected, quiet);
  // The second half stops at call 4, which proves something only if more calls would have
  // followed.
  ASSERT_GT(expected.calls.size(), 4u);

  stopping_target all;
  const tw_target whole = all.target();
  tw_options o = with_format(TW_FORMAT_TEXT);
  // Fixes the line end so that the expected text below holds on every platform.
  o.line_end = TW_LINE_END_LF;
  // The options keep only the address, so the target has to live through the conversion. A target
  // does not replace the output: both are produced in one call.
  o.target = &whole;
  const converted got = convert(mixed, o);
  ASSERT_EQ(got.status, TW_OK);
  EXPECT_EQ(all.log.calls, expected.calls);
  EXPECT_EQ(output_of(*got.result), "abold\n\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80") << "the output as well";

  stopping_target part;
  part.stop_at = 4;
  const tw_target stopping = part.target();
  o.target = &stopping;
  EXPECT_EQ(convert(mixed, o).status, TW_STOPPED);
  EXPECT_EQ(part.calls, 4) << "no call after the one that stopped";

  // A copy with one callback removed. Its context still points to the first recorder, but the
  // refusal is expected for the missing function alone.
  tw_target incomplete = whole;
  incomplete.set_text = nullptr;
  o.target = &incomplete;
  EXPECT_EQ(convert(mixed, o).status, TW_ERROR_ARGUMENT);
}

}  // namespace
