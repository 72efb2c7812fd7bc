/*
 * Checks the command-line parser against a table of argument lists, and the usage text against the
 * table of options. One parameterised body serves the whole first table: GoogleTest hands it a
 * row, it passes the row's arguments to parse_options, then compares either the exact error text
 * or the fields of the parsed result. The rows share no state, so they can run in any order or
 * alone. New parser behaviour is normally covered by adding a row, not a test body; a field not
 * yet compared needs a member in expected_options and a line in the body too.
 */
#include "cli/options.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tintweave::cli;

// What a command line should give: the fields that matter, or the error.
struct expected_options {
  // Rows fill these members by position, so a new one belongs at the end, or existing rows would
  // set the wrong field. Inputs are kept in command-line order, including those after "--": a, -q,
  // b, --, -c gives a, b, -c.
  std::vector<std::string> inputs = {};
  // Stays nullopt when the arguments name no output and ask for no format. A format alone sets it
  // to "-": {"-f", "rtf"} expects output "-".
  std::optional<std::string> output = std::nullopt;
  // Holds only a format asked for by option. With -o out.rtf it stays none, although an extension
  // that tells no format, as in out.pdf, is already an error. A row that writes {} here gets the
  // value-initialised format instead of this default, so none has to be the zero value for both
  // spellings to agree.
  output_format format = output_format::none;
  bool quiet = false;
  bool tree = false;
  // Zero stands for no -j at all; it cannot come from the command line, since "-j 0" is refused
  // with the range 1 to 9999.
  unsigned jobs = 0;
};

struct options_case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, or GoogleTest rejects it.
  const char* name;
  // One element for each word as the shell would pass it, without the program's name in front.
  std::vector<std::string> args;
  std::optional<expected_options> expected;  // none: a usage error
  // Rows that expect success leave it out, as the body doesn't read it for them.
  std::string error = {};                    // the error's text, when one
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// options_case. Without it a failure would show the row as raw bytes.
void PrintTo(const options_case& c, std::ostream* os) { *os << c.name; }

class parse_options_cases : public ::testing::TestWithParam<options_case> {};

TEST_P(parse_options_cases, reads_every_spelling_the_same_way) {
  const options_case& c = GetParam();
  // The test creates none of the files its rows name, so the parser has to judge them by their
  // names alone.
  const auto parsed = parse_options(c.args);
  if (!c.expected) {
    // ASSERT ends the test here, so error() isn't asked of a result that holds options.
    ASSERT_FALSE(parsed) << "accepted";
    // The whole text is compared, so rewording a message in the parser means changing its row as
    // well.
    EXPECT_EQ(parsed.error(), c.error);
    return;
  }
  // The lines below dereference parsed, so a refusal has to stop the test here; the streamed
  // error() is evaluated only then.
  ASSERT_TRUE(parsed) << parsed.error();
  // From here on EXPECT lets one run report every field that differs. Options without a member in
  // expected_options are not compared: the row with "-O out" checks that output stays empty, not
  // which folder was taken.
  EXPECT_EQ(parsed->inputs, c.expected->inputs);
  EXPECT_EQ(parsed->output, c.expected->output);
  EXPECT_EQ(parsed->format, c.expected->format);
  EXPECT_EQ(parsed->quiet, c.expected->quiet);
  EXPECT_EQ(parsed->dump_tree, c.expected->tree);
  EXPECT_EQ(parsed->jobs, c.expected->jobs);
}

const auto rtf = output_format::rtf;
const auto html = output_format::html;

// A short option that takes a value uses the rest of its word, or else the next word, even one
// starting with a dash. So "-qoout.html" sets quiet and gives -o the value "out.html", while "-qo"
// at the end lacks a value. When an option is repeated the last one wins: "-j3", "--jobs=12",
// "-j", "2" gives 2.
INSTANTIATE_TEST_SUITE_P(
    table, parse_options_cases,
    ::testing::Values(
        options_case{"long_with_equals", {"--output=out.rtf", "in.txt"}, expected_options{{"in.txt"}, "out.rtf"}},
        options_case{"long_then_value", {"--output", "out.rtf", "in.txt"}, expected_options{{"in.txt"}, "out.rtf"}},
        options_case{"short_then_value", {"-o", "out.rtf"}, expected_options{{}, "out.rtf"}},
        options_case{"short_attached", {"-oout.rtf"}, expected_options{{}, "out.rtf"}},
        options_case{
            "bundled_flag_then_value", {"-qo", "out.rtf", "in.txt"}, expected_options{{"in.txt"}, "out.rtf", {}, true}},
        options_case{"bundled_with_attached_value", {"-qoout.html"}, expected_options{{}, "out.html", {}, true}},
        options_case{"value_may_start_with_a_dash", {"-o", "-q.rtf"}, expected_options{{}, "-q.rtf"}},
        options_case{"dash_is_standard_input", {"-q", "-"}, expected_options{{"-"}, std::nullopt, {}, true}},
        options_case{"double_dash_ends_options", {"--", "-q"}, expected_options{{"-q"}}},
        options_case{"options_after_the_file", {"in.txt", "--tree"}, expected_options{{"in.txt"}, {}, {}, false, true}},
        options_case{
            "format_in_every_spelling", {"-fhtml", "--format=rtf", "-o", "x.txt"}, expected_options{{}, "x.txt", rtf}},
        options_case{"standard_output_is_rtf_by_default", {"-o", "-"}, expected_options{{}, "-"}},
        options_case{"standard_output_takes_a_format", {"-o-", "-f", "html"}, expected_options{{}, "-", html}},
        options_case{
            "empty_long_value", {"-q", "--output=", "notes.txt"}, std::nullopt, "option '--output' has an empty value"},
        options_case{"empty_separate_value", {"-o", "", "notes.txt"}, std::nullopt, "option '-o' has an empty value"},
        options_case{
            "empty_format", {"--format=", "-o", "x.rtf"}, std::nullopt, "option '--format' has an empty value"},
        options_case{"missing_value", {"-q", "--output"}, std::nullopt, "option '--output' needs a value"},
        options_case{"missing_short_value", {"-qo"}, std::nullopt, "option '-o' needs a value"},
        options_case{"flag_with_a_value", {"--quiet=yes"}, std::nullopt, "option '--quiet' takes no value"},
        options_case{"unknown_long", {"--bogus"}, std::nullopt, "unknown option '--bogus'"},
        options_case{"unknown_in_a_bundle", {"-qx"}, std::nullopt, "unknown option '-x'"},
        options_case{"several_files", {"a", "-q", "b", "--", "-c"}, expected_options{{"a", "b", "-c"}, {}, {}, true}},
        options_case{"several_files_into_a_folder",
                     {"-O", "out", "-f", "html", "a", "b"},
                     expected_options{{"a", "b"}, std::nullopt, html}},
        options_case{"several_files_and_one_output",
                     {"-o", "x.rtf", "a", "b"},
                     std::nullopt,
                     "-o writes one document: with several FILEs, write each with -O DIR"},
        options_case{"several_files_on_standard_output",
                     {"-f", "rtf", "a", "b"},
                     std::nullopt,
                     "several documents cannot share standard output: write each with -O DIR"},
        options_case{"several_files_on_the_clipboard",
                     {"--copy", "a", "b"},
                     std::nullopt,
                     "--copy puts one document on the clipboard: give it one FILE"},
        options_case{"output_and_output_dir",
                     {"-o", "x.rtf", "-O", "out", "a"},
                     std::nullopt,
                     "-o and -O: write the document to one file, or each of several into a folder"},
        options_case{"standard_input_under_output_dir",
                     {"-O", "out", "a", "-"},
                     std::nullopt,
                     "standard input has no name to write under -O: give its markup a file's name"},
        options_case{"standard_input_as_list_and_markup",
                     {"--files-from", "-", "-"},
                     std::nullopt,
                     "standard input holds the names of --files-from -, so it cannot be markup too"},
        options_case{
            "null_without_a_list", {"-0", "a"}, std::nullopt, "-0 reads the names of --files-from: give it one"},
        options_case{"jobs_in_every_spelling",
                     {"-j3", "--jobs=12", "-j", "2", "a"},
                     expected_options{{"a"}, {}, {}, false, false, 2}},
        options_case{"jobs_must_be_a_count",
                     {"-j", "0", "a"},
                     std::nullopt,
                     "option '-j' takes a number from 1 to 9999, not '0'"},
        options_case{"unknown_format",
                     {"-f", "pdf", "-o", "x.rtf"},
                     std::nullopt,
                     "unknown format 'pdf': use rtf, html, text, ansi or json"},
        options_case{"format_without_output_means_standard_output", {"-f", "rtf"}, expected_options{{}, "-", rtf}},
        options_case{"to_is_format_and_names_take_any_case",
                     {"-t", "HTML", "--to=Json", "-tRtf"},
                     expected_options{{}, "-", rtf}},
        options_case{"upper_case_format_with_a_file",
                     {"--format=TEXT", "-o", "x.rtf"},
                     expected_options{{}, "x.rtf", output_format::text}},
        options_case{"unknown_format_through_to",
                     {"--to", "docx"},
                     std::nullopt,
                     "unknown format 'docx': use rtf, html, text, ansi or json"},
        options_case{"sample_and_a_file",
                     {"--sample", "in.txt"},
                     std::nullopt,
                     "--sample and the file 'in.txt': convert one or the other"},
        options_case{"tree_beside_the_document_on_standard_output",
                     {"--tree", "-f", "html"},
                     std::nullopt,
                     "--tree prints on standard output, which carries the document: write it with -o FILE"},
        options_case{"preview_beside_the_document_on_standard_output",
                     {"-o", "-", "--preview"},
                     std::nullopt,
                     "--preview prints on standard output, which carries the document: write it with -o FILE"},
        options_case{"unknown_extension",
                     {"-o", "out.pdf"},
                     std::nullopt,
                     "cannot tell the format of 'out.pdf' from its extension: use --format"},
        options_case{"fragment_with_html_output", {"--fragment", "-o", "x.htm"}, expected_options{{}, "x.htm"}},
        options_case{"fragment_without_html_output",
                     {"--fragment", "-o", "x.rtf"},
                     std::nullopt,
                     "--fragment needs HTML output (-o FILE.html, or -f html)"},
        options_case{"a_control_in_an_argument_stays_on_one_line",
                     {"--bo\ngus"},
                     std::nullopt,
                     "unknown option '--\"bo\\ngus\"'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks the parser's own table, so an option added there without a place in the usage text fails
// here.
TEST(usage_text, lists_every_option_of_the_table) {
  const std::string& usage = usage_text();
  for (const option_row& s : option_table) {
    const std::string long_name = "--" + std::string(s.long_name);
    EXPECT_NE(usage.find(long_name), std::string::npos) << long_name;
    // A null character marks an option that has only a long name.
    if (s.short_name != '\0') {
      // Looks for both spellings side by side, because a short name alone could turn up elsewhere
      // in the text. A row with 'q' and "quiet" needs "-q, --quiet", with exactly that comma and
      // space.
      EXPECT_NE(usage.find(std::string("-") + s.short_name + ", " + long_name), std::string::npos);
    }
  }
}

}  // namespace
