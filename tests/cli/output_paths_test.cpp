// End-to-end: -o paths that are not ordinary files to replace — our own
// streams, descriptors the shell opened — and limits met while writing.
#include <algorithm>

#include "tests/cli/cli_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using tintweave::testing::read_file;

class output_paths : public tintweave::testing::cli_fixture {};

// A path that names one of our streams is written as that stream, where the
// shell left it: after what was there and after the report, never by
// replacing the file behind it (which would drop both), and through a pipe
// as well as into a file.
TEST_F(output_paths, a_path_naming_our_stream_is_written_as_that_stream) {
  file("in.txt", "a<b>bold</b><font color=red>red</font>\n");
  // A named path is not '-': the report comes first, then the document.
  const auto report = run("-f text -o doc.txt in.txt");
  ASSERT_EQ(report.status, 0);
  const std::string expected = report.out + read_file(dir / "doc.txt");
  const auto document = run("-f text -o - in.txt");
  ASSERT_FALSE(document.out.empty());
  const struct {
    const char* script;
    const char* result;  // the file that holds what was written
    std::string bytes;
  } cases[] = {
      {"\"$TW\" -f text -o /dev/stdout in.txt >>log.txt", "log.txt", "earlier\n" + expected},
      {"\"$TW\" -f text -o log.txt in.txt >>log.txt", "log.txt", "earlier\n" + expected},
      {"\"$TW\" -f text -o /dev/fd/1 in.txt >log.txt", "log.txt", expected},
      {"\"$TW\" -f text -o /proc/self/fd/1 in.txt | cat >log.txt", "log.txt", expected},
      {"\"$TW\" -f text -o /dev/stdout in.txt | cat >log.txt", "log.txt", expected},
      {"\"$TW\" -q -f text -o /dev/stderr in.txt 2>>log.txt", "log.txt", "earlier\n" + document.out},
      {"\"$TW\" -f text -o /dev/fd/3 in.txt 3>>log.txt", "log.txt", "earlier\n" + document.out},
  };
  for (const auto& c : cases) {
    file("log.txt", "earlier\n");
    const auto r = shell(c.script);
    EXPECT_EQ(r.status, 0) << c.script << ": " << r.err;
    EXPECT_EQ(read_file(dir / c.result), c.bytes) << c.script;
    EXPECT_EQ(leftovers({"in.txt", "log.txt", "doc.txt"}), std::vector<std::string>{}) << c.script;
  }
}

TEST_F(output_paths, a_stream_that_cannot_take_the_bytes_is_one_line) {
  file("in.txt", "plain");
  const struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"\"$TW\" -q -f text -o /dev/stdout in.txt >&-", "tintweave: /dev/stdout: cannot write: Bad file descriptor\n"},
      {"\"$TW\" -q -f text -o /dev/fd/7 in.txt", "tintweave: /dev/fd/7: cannot write: Bad file descriptor\n"},
      {"\"$TW\" -q -f text -o /dev/stdin in.txt <in.txt", "tintweave: /dev/stdin: cannot write: Bad file descriptor\n"},
      {"\"$TW\" -q -f text -o /dev/stdout in.txt >/dev/full",
       "tintweave: /dev/stdout: cannot write: No space left on device\n"},
  };
  for (const auto& c : cases) {
    const auto r = shell(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
    EXPECT_EQ(read_file(dir / "in.txt"), "plain") << c.script;
  }
}

// The input redirected from the file that -o names would be lost to its
// rendering: refused, as -o naming the input file is, and kept.
TEST_F(output_paths, the_file_on_standard_input_is_not_replaced) {
  file("notes.txt", "<b>x</b>");
  const auto r = run("-q -f text -o notes.txt -", "notes.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err,
      "tintweave: the output file 'notes.txt' is the input file (standard input): write the document elsewhere\n");
  EXPECT_EQ(read_file(dir / "notes.txt"), "<b>x</b>");
}

// A file size limit (ulimit -f) makes the write fail with a line and a
// status, not kill the run: the old output stays, no temporary is left, for
// a file that is replaced and for one rewritten in place alike.
TEST_F(output_paths, a_file_size_limit_is_an_error_that_keeps_the_old_output) {
  std::string markup;
  for (int i = 0; i < 20000; ++i) markup += "x<b>bold</b><font color=red>r</font>\n";
  file("big.txt", markup);
  for (const char* setup : {"", "ln out.rtf other.rtf; "}) {
    const auto r = shell(std::string("echo old >out.rtf; ") + setup + "(ulimit -f 100; \"$TW\" -q -o out.rtf big.txt)");
    EXPECT_EQ(r.status, 2) << setup;
    EXPECT_EQ(r.err, "tintweave: out.rtf: cannot write: File too large\n") << setup;
    EXPECT_EQ(read_file(dir / "out.rtf"), "old\n") << setup;
    EXPECT_EQ(leftovers({"big.txt", "out.rtf", "other.rtf"}), std::vector<std::string>{}) << setup;
  }
}

// --copy whose helper never finishes (a display that accepts and never
// answers) ends the run at the time limit with one line and status 2; the
// output file was written whole before. The display is reached over the
// local socket alone (see cli_test.cpp), and libxcb is not to be had, so
// that the helper is what waits.
TEST_F(output_paths, a_clipboard_that_never_answers_leaves_the_output_file_whole) {
  file("in.txt", "a<b>bold</b><font color=red>red</font>\n");
  const auto r = shell(
      "mkdir tools; printf '#!/bin/sh\\nexec sleep 60\\n' >tools/xclip; chmod +x tools/xclip\n"
      "\"$TW\" -q -o expected.rtf in.txt\n"
      "PATH=\"$PWD/tools:$PATH\" LD_LIBRARY_PATH='" TINTWEAVE_NO_XCB_DIR
      "' DISPLAY=unix:65533 WAYLAND_DISPLAY= timeout 30 \"$TW\" -q -o out.rtf --copy in.txt");
  EXPECT_EQ(r.status, 2) << "124: still waiting after 30 s";
#ifdef TINTWEAVE_HAVE_XCB
  const std::string without_owner = "; libxcb.so.1 has no xcb_connect";
#else
  const std::string without_owner;
#endif
  EXPECT_EQ(r.err,
            "tintweave: xclip did not finish within 5 seconds (is the display answering?)" + without_owner + "\n");
  ASSERT_FALSE(read_file(dir / "expected.rtf").empty());
  EXPECT_EQ(read_file(dir / "out.rtf"), read_file(dir / "expected.rtf"));
}

}  // namespace
