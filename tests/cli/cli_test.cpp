// End-to-end: runs the tintweave program as a user would and checks its
// standard output, standard error and exit status.
#include <algorithm>

#include "tests/cli/cli_fixture.hpp"
#include "tests/support/x_display.hpp"
#include "tintweave/version.h"

namespace {

namespace fs = std::filesystem;

using tintweave::testing::read_file;
using tintweave::testing::write_file;

// The class adds nothing to the fixture; it gives these tests their suite name. Each test gets an
// emptied folder named from the process id and the test's name. run() and shell() start the
// program inside it, so relative names in arguments resolve there, and both overwrite the same
// "stdout" and "stderr" files on each call, returning their contents by value.
class cli : public tintweave::testing::cli_fixture {};

// The built-in sample as plain text.
const std::string sample_text =
    "0\xE8\xB5\xA4\xE7\xB7\x91\xE8\xB5\xA4\xEF\xBC\x81\nitalic\nitalic-underline\nbold-italic-underline\n\n1\n";

// Where the markup comes from: a FILE, standard input when it is not a
// terminal (as cat reads it), the sample when asked for or typed at a terminal.
TEST_F(cli, without_file_reads_a_piped_standard_input_and_sample_converts_the_sample) {
  // The slash is the 11th character: a, <b>, x, </b> and c take columns 1 to 10. That gives the
  // 1:11 in the warnings expected below.
  const std::string piped = file("in.txt", "a<b>x</b>c/d").string();
  const std::string sample = read_file(TINTWEAVE_TEST_DATA "/sample.out");
  const auto from_file = run(piped);
  // expected_out must match exactly; expected_err_start is only a prefix, and an empty one demands
  // that standard error stay empty.
  struct input_case {
    std::string args;
    std::string expected_out;
    std::string expected_err_start;
  };
  // The first two rows expect the same report as the run that names the file, so only the warning
  // may say where the text came from. The --sample rows get the piped file too and must ignore it.
  const input_case cases[] = {
      {"", from_file.out, "<stdin>:1:11: warning: "},
      {"-", from_file.out, "<stdin>:1:11: warning: "},
      {"--sample", sample, ""},
      {"--sample -q --lint -o - -f text", sample_text, ""},
  };
  for (const input_case& c : cases) {
    const auto r = run(c.args, piped);
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.expected_out) << c.args;
    // An empty prefix needs its own branch: rfind with an empty string at position 0 finds a match
    // in any text, so the check below would accept any message.
    if (c.expected_err_start.empty()) {
      EXPECT_EQ(r.err, "") << c.args;
    } else {
      // rfind with position 0 can match only at the very start, so a result of 0 means "begins
      // with". The same idiom is used throughout these tests.
      EXPECT_EQ(r.err.rfind(c.expected_err_start, 0), 0u) << c.args << ": " << r.err;
    }
  }
  // With no second argument run() takes standard input from /dev/null, which is no terminal and
  // yields no bytes, so the sample must not step in.
  EXPECT_EQ(run("").err.rfind("<stdin>:1:1: warning: the text is empty", 0), 0u) << "an empty pipe is read too";
  // A person who types the bare command at a terminal still sees the sample.
  const auto typed = shell("script -qec '\"$TW\" -q -o - -f text' /dev/null </dev/null");
  // The script command gives the program a pseudo-terminal, which turns each line feed into CR LF
  // on output. The carriage returns are dropped before comparing.
  std::string shown = typed.out;
  std::erase(shown, '\r');
  EXPECT_EQ(shown, sample_text);
}

TEST_F(cli, file_and_standard_input_in_every_encoding_agree) {
  const std::string utf8 = "x<b>\xE8\xB5\xA4</b>\r\n";
  // The lengths are given explicitly because the UTF-16 bytes contain NULs, at which a string
  // built from a bare literal would end. Here 12 bytes are six code units: x, <, b, >, U+8D64 and
  // the slash.
  const std::string utf16le = std::string("\xFF\xFE", 2) + std::string("x\0<\0b\0>\0\x64\x8D/\0", 12);
  const std::string utf16be = std::string("\xFE\xFF", 2) + std::string("\0x\0<\0b\0>\x8D\x64\0/", 12);
  const auto expected = run(file("a.txt", utf8).string());
  EXPECT_EQ(expected.status, 0);
  // The character is item 2 because the text x and the start tag come before it as items 0 and 1.
  EXPECT_NE(expected.out.find(" 2: content         : '\xE8\xB5\xA4'\n"), std::string::npos) << expected.out;
  EXPECT_EQ(run("-", file("in.txt", utf8).string()).out, expected.out);
  EXPECT_EQ(run(file("bom.txt", "\xEF\xBB\xBF" + utf8).string()).out, expected.out);
  // The UTF-16 texts stop at the slash: compare their reports with the UTF-8 equivalent.
  const auto partial = run(file("p.txt", "x<b>\xE8\xB5\xA4/").string());
  // Both byte orders must decode to the text of p.txt, so the whole reports can be compared, stop
  // point included.
  EXPECT_EQ(run(file("le.txt", utf16le).string()).out, partial.out);
  EXPECT_EQ(run(file("be.txt", utf16be).string()).out, partial.out);
}

// The input line is written from a file's bytes as read where they are the
// text's UTF-8: read 64 KiB at a time, with a character cut between two
// reads, they must come out whole, and a mark must not come with them;
// from a pipe, or as UTF-16, the line is made from the text, the same.
TEST_F(cli, input_line_is_the_text_whatever_pieces_it_was_read_in) {
  // 65535 letters fill offsets 0 to 65534, so the first byte of the three-byte character is the
  // last of the first 64 KiB and its other two begin the next read. Changing this length moves the
  // character off the boundary and the test no longer covers the cut.
  std::string utf8(65535, 'a');  // the reads are of 64 KiB: U+8D64 straddles the first two
  std::string utf16le;
  // For ASCII, UTF-16LE is the same byte followed by a zero byte.
  for (const char c : utf8) utf16le += std::string{c, '\0'};
  utf8 += "\xE8\xB5\xA4<b>\xF0\x9F\x98\x80</b>";
  // The same tail as in the UTF-8 text, in 20 bytes: U+1F600 lies beyond the 16-bit range and
  // becomes the surrogate pair D83D DE00, stored low byte first as 3D D8 00 DE.
  utf16le += std::string("\x64\x8D<\0b\0>\0\x3D\xD8\x00\xDE<\0/\0b\0>\0", 20);
  const std::string expected_start = "input : " + utf8 + "\nParses OK:\n";
  const auto plain = run(file("a.txt", utf8).string());
  EXPECT_EQ(plain.status, 0) << plain.err;
  // Only the beginning is compared with a literal, which pins down the input line in full; the
  // runs below must then equal this whole output.
  EXPECT_EQ(plain.out.substr(0, expected_start.size()), expected_start);
  EXPECT_EQ(run("-", file("in.txt", utf8).string()).out, plain.out);
  EXPECT_EQ(run(file("bom.txt", "\xEF\xBB\xBF" + utf8).string()).out, plain.out);
  EXPECT_EQ(run(file("le.txt", "\xFF\xFE" + utf16le).string()).out, plain.out);
}

TEST_F(cli, reports_error_point_and_stop_line) {
  const auto r = run(file("b.txt", "<b>x").string());
  // The parse stops early, yet the status stays 0 because --strict was not given.
  EXPECT_EQ(r.status, 0);
  // The point is an offset into the text: 1 is just past the "<" of the unclosed tag, and "stopped
  // at" prints the text from there, "b>x".
  const std::string report =
      "input : <b>x\nError! Point: 1\n\nnum of parsed strings : 2\n 0: tag-begin       : 'b'\n"
      " 1: content         : 'x'\nstopped at : b>x\n\n";
  EXPECT_EQ(r.out.substr(0, report.size()), report);
}

TEST_F(cli, strict_judges_the_whole_text) {
  // Two ways of falling short: a slash in plain text stops the first after "x", and the second
  // never closes its tag. Both give status 1, not the 2 used for failures.
  EXPECT_EQ(run("--strict " + file("partial.txt", "x/y").string()).status, 1);
  EXPECT_EQ(run("--strict " + file("none.txt", "<b>x").string()).status, 1);
  EXPECT_EQ(run("--strict " + file("full.txt", "<b>x</b>").string()).status, 0);
  EXPECT_EQ(run(file("partial2.txt", "x/y").string()).status, 0) << "without --strict any text converts";
}

TEST_F(cli, quiet_prints_nothing) {
  const auto r = run("--sample -q");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(cli, tree_follows_the_report) {
  const auto r = run("--tree " + file("t.txt", "a<b>c</b>").string());
  // The expected piece runs from the last line of the report through the tree into the first line
  // of the trace, so one search proves the order of all three. The number before each node is its
  // depth: "c" lies inside <b> and has 1.
  EXPECT_NE(r.out.find("stopped at : \n\n<font>\n0 : text : a\n0 : <b>\n1 : text : c\ntext : a\n"), std::string::npos)
      << r.out;
}

TEST_F(cli, quiet_tree_prints_the_tree_alone) {
  // Unlike the run above, neither the report before the tree nor the "text : a" trace after it may
  // appear.
  EXPECT_EQ(run("-q --tree " + file("t.txt", "a<b>c</b>").string()).out,
            "<font>\n0 : text : a\n0 : <b>\n1 : text : c\n");
}

// --copy hands the HTML to xclip where libxcb cannot be loaded (here a
// libxcb.so.1 without its functions), played by a script that keeps what it
// was given, and says that the other forms are missing. The display is named
// "unix:" so that reaching it is tried over the local socket alone: ":N"
// also tries TCP to localhost, which a machine without /etc/hosts asks its
// DNS for.
TEST_F(cli, copy_pipes_the_html_to_the_clipboard_tool_or_says_why_it_cannot) {
  file("t.txt", "<b>x</b> 日本語 😀");
  const std::string fake =
      "mkdir -p bin && printf '#!/bin/sh\\necho \"$*\" > args; cat > copied\\n' > bin/xclip && "
      "chmod +x bin/xclip && ";
  const auto copied = shell(fake + "PATH=\"$PWD/bin:$PATH\" LD_LIBRARY_PATH='" TINTWEAVE_NO_XCB_DIR
                                   "' DISPLAY=unix:65533 WAYLAND_DISPLAY= \"$TW\" -q --copy t.txt");
#ifdef TINTWEAVE_HAVE_XCB
  // A build with XCB counts the missing forms as a failure although the HTML was handed over,
  // which the checks after the #endif confirm in both builds.
  EXPECT_EQ(copied.status, 2);
  EXPECT_EQ(copied.err,
            "tintweave: the clipboard holds the HTML alone, through xclip: libxcb.so.1 has no xcb_connect\n");
#else
  EXPECT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(copied.err, "");
#endif
  EXPECT_EQ(read_file(dir / "args"), "-selection clipboard -t text/html\n");
  const std::string html = read_file(dir / "copied");
  // What is copied begins with the <div> of a fragment, not with the doctype of a full page.
  EXPECT_EQ(html.rfind("<div", 0), 0u) << html;
  EXPECT_NE(html.find("<b>x</b>"), std::string::npos) << html;
  EXPECT_NE(html.find("日本語"), std::string::npos) << html;
  EXPECT_NE(html.find("😀"), std::string::npos) << html;

  // Both display variables are set but empty, and the message must treat that as not set. The
  // changed PATH applies to the program alone, so mkdir is still found.
  const auto none = shell("mkdir -p empty && PATH=\"$PWD/empty\" DISPLAY= WAYLAND_DISPLAY= \"$TW\" -q --copy t.txt");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "tintweave: --copy needs a display, and neither WAYLAND_DISPLAY nor DISPLAY is set\n");
}

#ifdef TINTWEAVE_HAVE_XCB
// 20 MB of markup, plain and rich: every form is offered, and each reads
// back whole (the large ones in pieces) as the -o outputs hold it.
TEST_F(cli, copy_of_a_big_document_offers_every_form_whole) {
  using tintweave::testing::read_x_clipboard;
  if (!tintweave::testing::x_display::available()) GTEST_SKIP() << "Xvfb or xclip is not installed";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "six 20 MB conversions are the native build's; the owner's pieces run under the sanitizers in the "
                  "clipboard tests' 17 MB forms";
#endif
  const std::size_t size = 20'000'000;
  // The counter in each plain line makes the lines differ, so a piece lost, repeated or swapped on
  // the way through the clipboard changes the bytes compared.
  std::string plain, rich;
  while (plain.size() < size)
    plain += "plain text, caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC " + std::to_string(plain.size()) + "\n";
  while (rich.size() < size) {
    rich += "<font color=red>red <b>bold <i>it \xE6\x97\xA5\xE6\x9C\xAC</i></b></font> <u>u</u> <s>s</s>\n";
  }
  const char* targets[] = {
      "UTF8_STRING",   "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT", "text/html", "text/rtf",
      "text/richtext", "application/rtf"};
  // The pairs hold pointers so that the 20 MB strings are not copied into the list.
  for (const auto& [name, markup] : {std::pair{"plain.txt", &plain}, std::pair{"rich.txt", &rich}}) {
    file(name, *markup);
    tintweave::testing::x_display display(8000);
    const std::string in = std::string("'") + name + "'";
    // The three runs are chained with &&, so a failure in any of them shows in the one status. The
    // last run both writes out.rtf and copies, and the files of all three are what the clipboard
    // is compared with.
    const auto r = shell("\"$TW\" -q -f text -o out.txt " + in + " && \"$TW\" -q -f html --fragment " + in +
                         " >out.html" + " && \"$TW\" -q -o out.rtf --copy " + in);
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.err, "") << name;
    const std::string offered = read_x_clipboard("TARGETS");
    // The line break is part of the search so that "text/plain" is not found in the line
    // "text/plain;charset=utf-8".
    for (const char* target : targets) {
      EXPECT_NE(offered.find(std::string(target) + "\n"), std::string::npos)
          << name << ": " << target << " not offered";
    }
    const std::string text = read_file(dir / "out.txt");
    const std::string html = read_file(dir / "out.html");
    // The fragment came through standard output, as the copy takes it: no
    // byte order mark. The copy's RTF has no title and goes without the \par
    // that ends a file.
    std::string rtf = read_file(dir / "out.rtf");
    // The title is the file name without its extension: "plain.txt" gives {\info{\title plain}}.
    const std::string stem = std::string(name).substr(0, std::string_view(name).find('.'));
    const std::string title = "{\\info{\\title " + stem + "}}";
    // This must stop the test on failure: erase() throws when given the npos of a search that
    // found nothing.
    ASSERT_NE(rtf.find(title), std::string::npos) << name;
    rtf.erase(rtf.find(title), title.size());
    // The last paragraph mark is removed, five characters: the backslash, "par" and the line
    // break.
    rtf.erase(rtf.rfind("\\par\n"), 5);
    // 16u << 20 is 16,777,216 bytes. If the markup shrank so far that a form fell below this, the
    // transfer in pieces would no longer be exercised.
    ASSERT_GT(std::min(html.size(), rtf.size()), 16u << 20) << name << ": larger than one X request";
    const std::pair<const char*, const std::string*> forms[] = {
        {"UTF8_STRING", &text}, {"text/plain", &text}, {"text/html", &html}, {"text/rtf", &rtf}};
    for (const auto& [target, expected] : forms) {
      const std::string got = read_x_clipboard(target);
      EXPECT_EQ(got.size(), expected->size()) << name << ": " << target;
      // EXPECT_TRUE on the comparison keeps a mismatch from printing two strings of many
      // megabytes, as EXPECT_EQ would; the sizes above give the useful hint.
      EXPECT_TRUE(got == *expected) << name << ": " << target;
    }
    // STRING is Latin-1 by X convention and cannot hold the Japanese in the markup, so it is not
    // compared with out.txt, only in size with TEXT.
    EXPECT_EQ(read_x_clipboard("STRING").size(), read_x_clipboard("TEXT").size()) << name;
  }
}
#endif

TEST_F(cli, help_and_version) {
  const auto help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: tintweave [options] [FILE...]\n", 0), 0u);
  const auto version = run("--version");
  EXPECT_EQ(version.status, 0);
  // The version macro must be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(version.out.rfind("tintweave " TINTWEAVE_VERSION_STRING "\nCopyright (c) 2026 The Tintweave authors\n"
                              "Licence: MIT ",
                              0),
            0u);
}

// Every failure: exit 2, exactly one line on stderr, nothing on stdout.
struct bad_input {
  const char* name;
  std::string bytes;  // empty name below: the file does not exist
  // The message without "tintweave: " and the folder, which the test puts in front.
  const char* expected_error;
};

TEST_F(cli, bad_input_gives_one_line_and_status_2) {
  // Offsets count bytes from the start of the file, a byte order mark included: in lone16.txt the
  // mark takes bytes 0 and 1, the "a" 2 and 3, so the lone D800 is at 4. A truncated sequence is
  // reported where it starts. Some literals are split because a hex escape would swallow a
  // following "a" or "b" as another digit.
  const bad_input cases[] = {
      {"missing.txt", "", "missing.txt: cannot open: No such file or directory"},
      {"latin1.txt", "ab\xE9z", "latin1.txt: invalid UTF-8 at byte 2"},
      {"overlong.txt", "<b>\xC0\xAF", "overlong.txt: invalid UTF-8 at byte 3"},
      {"truncated.txt", "abc\xE8\xB5", "truncated.txt: truncated UTF-8 sequence at byte 3"},
      {"surrogate8.txt", "\xED\xA0\x80", "surrogate8.txt: invalid UTF-8 at byte 0"},
      {"nul.txt",
       std::string("\xE8\xB5\xA4"
                   "a\0b",
                   6),
       "nul.txt: NUL character at byte 4"},
      {"lone16.txt",
       std::string("\xFF\xFE"
                   "a\0\x00\xD8"
                   "b\0",
                   8),
       "lone16.txt: unpaired surrogate in UTF-16 at byte 4"},
      {"odd16.txt", std::string("\xFE\xFF\0a\0", 5), "odd16.txt: odd number of bytes in UTF-16 at byte 4"},
      {"nul16.txt", std::string("\xFE\xFF\0a\0\0", 6), "nul16.txt: NUL character at byte 4"},
  };
  for (const auto& c : cases) {
    // The missing file is picked by name, not by its empty bytes, because file() would create it
    // as an empty file.
    const std::string path =
        std::string(c.name) == "missing.txt" ? (dir / c.name).string() : file(c.name, c.bytes).string();
    const auto r = run("-o out.rtf " + path);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    // dir / "" ends in a slash, so this rebuilds the absolute path exactly as it was passed to the
    // program.
    EXPECT_EQ(r.err, "tintweave: " + (dir / "").string() + c.expected_error + "\n") << c.name;
    EXPECT_FALSE(fs::exists(dir / "out.rtf")) << c.name << ": a failed run leaves no output file";
  }
}

TEST_F(cli, usage_errors_give_status_2) {
  // The wording is left open. What is fixed is the status, the silent standard output and a single
  // line break on standard error, so a second message or a usage text of several lines would fail.
  for (const char* args : {"--bogus", "-o", "-f", "-f pdf -o x.rtf", "-o out.pdf", "-o x.rtf a b",
                           "--fragment -o x.rtf", "--sample x.txt", "--tree -o -", "--preview -t text"}) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
  }
}

}  // namespace

namespace {

// Counts the entries directly in the folder, subfolders included but not entered. The fixture's
// "stdout" and "stderr" count too once a run has been made; its script.sh does not, as shell()
// removes it before returning.
std::size_t files_in(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST_F(cli, output_format_follows_the_extension) {
  const auto r = run("--sample -o sample.rtf");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, read_file(TINTWEAVE_TEST_DATA "/sample.out")) << "the report and trace still go to stdout";
  EXPECT_EQ(read_file(dir / "sample.rtf").rfind("{\\rtf1", 0), 0u);
  // The upper-case extension checks that case does not matter, and that .htm means HTML.
  EXPECT_EQ(run("--sample -q -o sample.HTM").status, 0);
  EXPECT_EQ(read_file(dir / "sample.HTM").rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(run("--sample -q -o sample.txt").status, 0);
  EXPECT_EQ(read_file(dir / "sample.txt"), sample_text);
  EXPECT_EQ(files_in(dir), 5u) << "stdout, stderr and the three outputs; no temporary left";
}

TEST_F(cli, format_option_and_standard_output) {
  const auto html = run("--sample -q -o - -f html");
  EXPECT_EQ(html.status, 0);
  EXPECT_EQ(html.out.rfind("<!DOCTYPE html>", 0), 0u);
  // No FILE is given, so the text is the empty /dev/null; even that yields a complete RTF header
  // to recognise.
  const auto rtf = run("-q -f rtf -o x.txt");
  EXPECT_EQ(read_file(dir / "x.txt").rfind("{\\rtf1", 0), 0u) << "--format wins over the extension";
}

// The preview ends with a line break, and adds no blank line to a text that ends with one.
TEST_F(cli, preview_ends_with_one_line_break) {
  // The final line break is moved behind the reset that ends the colours. In the second row it
  // came from inside <b> and is still printed after the reset; in the third only the last of two
  // breaks moves, so the blank line of the text survives.
  const struct {
    const char* markup;
    const char* shown;
  } cases[] = {
      {"a<font color=red>b</font>", "a\x1b[0;38;2;255;0;0mb\x1b[0m\n"},
      {"a<b>b\r\n</b>", "a\x1b[0;1mb\x1b[0m\n"},
      {"a\n\n", "a\n\x1b[0m\n"},
      {"", "\x1b[0m\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run("-q -w --preview " + file("p.txt", c.markup).string()).out, c.shown) << c.markup;
  }
}

// The document on standard output stands alone there, byte for byte what -o
// writes to a file, whichever way it is asked for; the diagnostics stay on
// standard error.
TEST_F(cli, standard_output_carries_the_document_alone_in_every_format) {
  // "Red" earns a lint note and the slash a warning, so both kinds of diagnostic are present to be
  // kept out of the document.
  file("page.txt", "a<font color=Red>x</font>b/c");
  for (const std::string format : {"rtf", "html", "text", "ansi", "json"}) {
    // The extension .x names no format, so -f alone decides.
    const auto to_file = run("-q --lint -f " + format + " -o out.x page.txt");
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    ASSERT_NE(to_file.err.find("note: colour 'Red'"), std::string::npos) << to_file.err;
    ASSERT_NE(to_file.err.find("warning: "), std::string::npos) << to_file.err;
    const std::string expected = read_file(dir / "out.x");
    std::string upper = format;
    // This arithmetic holds for lower-case ASCII letters only, which is all the five format names
    // contain.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    std::vector<std::string> spellings = {"-o - -f " + format, "-f " + format, "-t " + upper, "--to=" + format,
                                          "--format " + upper + " -o -"};
    // "-o -" has no extension to go by and falls back to RTF, so it belongs to this format alone.
    if (format == "rtf") spellings.push_back("-o -");
    for (const std::string& spelling : spellings) {
      // -q is left out here on purpose: the report and trace must give way by themselves when the
      // document takes standard output.
      const auto r = run("--lint " + spelling + " page.txt");
      EXPECT_EQ(r.status, 0) << spelling;
      EXPECT_EQ(r.out, expected) << spelling << ": no report, no trace";
      EXPECT_EQ(r.err, to_file.err) << spelling;
    }
  }
}

TEST_F(cli, outputs_are_titled_by_the_input_file_and_html_can_be_a_fragment) {
  // Only the last extension is dropped, so the title keeps ".v2". The space in the name is why the
  // cases put it in quotes.
  const std::string notes = file("my notes.v2.txt", "a<b>b</b>").string();
  struct title_case {
    std::string args;
    std::string expected;  // in the output
    std::string absent = {};
  };
  const title_case cases[] = {
      {"-q -o - -f html '" + notes + "'", "<title>my notes.v2</title>"},
      {"-q -o - '" + notes + "'", "{\\info{\\title my notes.v2}}"},
      {"--sample -q -o - -f html", "<title>Tintweave</title>"},
      {"-q -o - -f html -", "<title>Tintweave</title>"},
      {"-q -o - -f html --fragment '" + notes + "'", "<div style=", "<title>"},
  };
  for (const title_case& c : cases) {
    // Every case gets the notes file as standard input as well, so the "-" row shows that
    // redirected text takes the default title, not the name of the file behind it.
    const auto r = run(c.args, notes);
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.args << ":\n" << r.out;
    // Searching for an empty string always succeeds, so a case without an absent text has to skip
    // this check.
    if (!c.absent.empty()) {
      EXPECT_EQ(r.out.find(c.absent), std::string::npos) << c.args;
    }
  }
  // The name holds an escape and a bell character. In the title they appear as \033 and \007
  // within quotes, which HTML in turn writes as &quot;.
  const std::string odd = file("a\x1b]0;x\a.txt", "x").string();
  EXPECT_NE(run("-q -o - -f html '" + odd + "'").out.find("<title>&quot;a\\033]0;x\\007&quot;</title>"),
            std::string::npos)
      << "a name with controls is titled as messages show it";
}

TEST_F(cli, existing_output_is_replaced_whole) {
  write_file(dir / "out.rtf", "old content that is longer than nothing");
  EXPECT_EQ(run("-q -o out.rtf " + file("in.txt", "x").string()).status, 0);
  const std::string rtf = read_file(dir / "out.rtf");
  // The header at the very start shows that the new document was not appended to the old content.
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find("\\cf1 x\\par\n}"), std::string::npos) << rtf;
}

TEST_F(cli, unwritable_output_fails_before_any_output) {
  const auto r = run("-o no/such/dir/out.rtf");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // The text is empty and would normally draw a warning, so this exact match also shows that the
  // output is tried before anything is said about the input.
  EXPECT_EQ(r.err, "tintweave: no/such/dir/out.rtf: cannot write: No such file or directory\n");
  // Here the output names a folder that exists. Only the status and the silence on standard output
  // are fixed, not the message.
  const auto d = run("-o " + dir.string());
  EXPECT_EQ(d.status, 2);
  EXPECT_EQ(d.out, "");
}

}  // namespace

namespace {

// A text not matched in full, on three lines with CR LF.
const std::string partial_page = "one\r\ntwo <b>x</b>\r\nthen a/b and <i>more</i>";
const std::string partial_warning =
    "page.txt:3:7: warning: '/' cannot appear in text outside a tag; 18 characters after this point were not matched\n"
    "  then a/b and <i>more</i>\n"
    "        ^\n";

TEST_F(cli, diagnostic_on_standard_error_names_the_file_as_given) {
  file("page.txt", partial_page);
  const auto r = run("page.txt");
  EXPECT_EQ(r.status, 0) << "the exit status does not change";
  EXPECT_EQ(r.err, partial_warning);
  EXPECT_NE(r.out.find("stopped at : /b and <i>more</i>\n"), std::string::npos) << "the report is unchanged";
  EXPECT_EQ(run("-q page.txt").err, partial_warning) << "the diagnostic is not the report: -q keeps it";
  // -q does not weaken --strict: the status still tells that the text was not matched in full.
  EXPECT_EQ(run("--strict -q page.txt").status, 1);
}

TEST_F(cli, diagnostic_names_standard_input_and_quotes_a_name_with_controls) {
  const auto r = run("-q -", file("page.txt", partial_page).string());
  EXPECT_EQ(r.err.rfind("<stdin>:3:7: warning: ", 0), 0u) << r.err;
  file("a\nb.txt", "x/y");
  // The line break in the name is shown as \n within quotes, which keeps the diagnostic's first
  // line in one piece.
  const auto quoted = run("-q 'a\nb.txt'");
  EXPECT_EQ(quoted.err.rfind("\"a\\nb.txt\":1:2: warning: ", 0), 0u) << quoted.err;
  // A right-to-left override would show this name as "gnp.txt" and the line
  // reordered away from the caret.
  file("a\u202Etxt.png", "x\u202E/y\u200B");
  // The column counts characters, so the slash after x and the override is at 3. The caret follows
  // the line as shown, where the override takes the 8 places of <U+202E>: 2 + 1 + 8 = 11 spaces.
  EXPECT_EQ(run("-q 'a\u202Etxt.png'").err,
            "\"a\\u202Etxt.png\":1:3: warning: '/' cannot appear in text outside a tag; 3 characters after this point "
            "were not matched\n"
            "  x<U+202E>/y<U+200B>\n"
            "           ^\n");
}

TEST_F(cli, no_warnings_silences_the_diagnostic) {
  file("page.txt", partial_page);
  for (const char* option : {"-w", "--no-warning"}) {
    const auto r = run(std::string("-q ") + option + " page.txt");
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.err, "") << option;
  }
}

TEST_F(cli, a_text_matched_in_full_prints_nothing_on_standard_error) {
  EXPECT_EQ(run("--sample -q --lint").err, "") << "the sample has nothing to note";
  EXPECT_EQ(run("-q " + file("full.txt", "a<b>x</b>").string()).err, "");
}

TEST_F(cli, lint_notes_and_strict) {
  file("lint.txt", "<font color=Red>x</font>");
  // Column 13 is the "R": the note points at the value, not at the tag.
  const std::string note =
      "lint.txt:1:13: note: colour 'Red' is not 'red': colour names are case-sensitive, so it is rendered black\n"
      "  <font color=Red>x</font>\n"
      "              ^\n";
  const auto r = run("-q --lint lint.txt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, note);
  // The text is matched in full, so the status 1 comes from the note alone.
  EXPECT_EQ(run("-q --lint --strict lint.txt").status, 1) << "a lint note fails a strict run";
  EXPECT_EQ(run("-q --strict lint.txt").status, 0) << "without --lint nothing is judged";
  EXPECT_EQ(run("-q lint.txt").err, "");
  // One text with both kinds: the upper-case tags draw notes and the slash a warning.
  file("both.txt", "<B>x</B> a/b");
  const auto both = run("-q -w --lint both.txt");
  EXPECT_EQ(both.err.find("warning"), std::string::npos) << "-w keeps the lint notes only: " << both.err;
  EXPECT_EQ(both.err.rfind("both.txt:1:2: note: <B> is not <b>", 0), 0u) << both.err;
  // The warning's note on an end tag replaces the lint note there; without the warning, the lint note stays.
  file("ends.txt", "<i><b>x</i></b> y</b>");
  // The first </b> starts at column 12 with its name at 14. The warning's note points at the tag
  // and the lint note at the name, so the column tells which of the two was printed.
  const auto with_warning = run("-q --lint ends.txt");
  EXPECT_EQ(with_warning.err.find("ends.txt:1:14: note:"), std::string::npos) << with_warning.err;
  EXPECT_NE(with_warning.err.find("ends.txt:1:12: note: </b> here closed <i>"), std::string::npos) << with_warning.err;
  EXPECT_NE(run("-q -w --lint ends.txt").err.find("ends.txt:1:14: note: </b> closes <i>"), std::string::npos);
}

// Colour only on a terminal, and not with NO_COLOR or TERM=dumb: run under a pseudo-terminal.
TEST_F(cli, colour_on_a_terminal_unless_no_color) {
  file("page.txt", partial_page);
  // This calls std::system itself and not shell(), as the program has to write to the terminal
  // that script provides. The settings stand before script and are inherited by the program.
  // Standard output and error both end up in the "tty" file; -q leaves just the diagnostics there.
  const auto on_terminal = [&](const std::string& environment) {
    const std::string command = "cd '" + dir.string() + "' && " + environment +
                                " script -qec \"'" TINTWEAVE_EXE "' -q page.txt\" /dev/null >'" +
                                (dir / "tty").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(dir / "tty");
  };
  // An empty NO_COLOR counts as not set, and setting it here also overrides a value inherited from
  // the environment of the test run.
  const std::string coloured = on_terminal("NO_COLOR= TERM=xterm");
  EXPECT_NE(coloured.find("\x1b[1;35mwarning:\x1b[0m"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[1;32m^\x1b[0m"), std::string::npos) << coloured;
  for (const char* environment : {"NO_COLOR=1", "NO_COLOR= TERM=dumb"}) {
    const std::string plain = on_terminal(environment);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << environment << ": " << plain;
    EXPECT_NE(plain.find("page.txt:3:7: warning: "), std::string::npos) << environment << ": " << plain;
  }
}

TEST_F(cli, json_run_table_by_extension_and_by_format) {
  file("page.txt", "a<b>x\r\ny</b>c/d");
  const std::string expected =
      "{\"input\": \"page.txt\", \"full\": false,\n"
      " \"stop\": {\"offset\": 13, \"line\": 2, \"column\": 7}, \"unmatched\": 2,\n"
      " \"runs\": [\n"
      "  {\"text\": \"a\", \"bold\": false, \"italic\": false, \"underline\": false, \"strike\": false, "
      "\"color\": \"#000000\", \"source\": {\"offset\": 0, \"length\": 1, \"line\": 1, \"column\": 1}},\n"
      "  {\"text\": \"x\\ny\", \"bold\": true, \"italic\": false, \"underline\": false, \"strike\": false, "
      "\"color\": \"#000000\", \"source\": {\"offset\": 4, \"length\": 4, \"line\": 1, \"column\": 5}},\n"
      "  {\"text\": \"c\", \"bold\": false, \"italic\": false, \"underline\": false, \"strike\": false, "
      "\"color\": \"#000000\", \"source\": {\"offset\": 12, \"length\": 1, \"line\": 2, \"column\": 6}}],\n"
      " \"diagnostics\": [\n"
      "  {\"severity\": \"warning\", \"offset\": 13, \"line\": 2, \"column\": 7, \"message\": \"'/' cannot appear in "
      "text outside a tag; 2 characters after this point were not matched\"}]}\n";
  EXPECT_EQ(run("-q -o runs.json page.txt").status, 0);
  EXPECT_EQ(read_file(dir / "runs.json"), expected);
  EXPECT_EQ(run("-q -o - -f json page.txt").out, expected);
  // The expected document still lists the warning under "diagnostics".
  EXPECT_EQ(run("-q -w -o - --format=json page.txt").out, expected) << "-w silences standard error only";
}

TEST_F(cli, json_input_name_keeps_what_is_valid_utf8) {
  // The last byte of the stem is not valid UTF-8. The file must still be opened by its raw bytes,
  // while the JSON shows U+FFFD (EF BF BD) in place of that byte and keeps the accented letter.
  file("caf\xC3\xA9-\xFF.txt", "x");
  const std::string out = run("-q -o - -f json 'caf\xC3\xA9-\xFF.txt'").out;
  EXPECT_EQ(out.rfind("{\"input\": \"caf\xC3\xA9-\xEF\xBF\xBD.txt\", ", 0), 0u) << out;
}

}  // namespace
