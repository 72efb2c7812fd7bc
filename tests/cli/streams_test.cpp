// End-to-end: what the program does with files and streams when things go
// wrong around it — full disks, closed pipes, signals, hostile input, small
// limits, terminals.
#include <algorithm>

#include "tests/cli/cli_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using tintweave::testing::read_file;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;  // the sanitizers need address space and stack of their own
#else
constexpr bool sanitized = false;
#endif

class streams : public tintweave::testing::cli_fixture {
 protected:
  // About 1 MB of markup: a report far larger than a pipe's buffer.
  fs::path big_input() {
    std::string markup;
    for (int i = 0; i < 40000; ++i) markup += "x<b>bold</b><font color=red>r</font>\n";
    return file("big.txt", markup);
  }
};

TEST_F(streams, an_empty_value_never_takes_the_next_argument) {
  for (const char* args : {"-q --output= notes.txt", "-q --format= -o x.rtf notes.txt", "-q -o '' notes.txt"}) {
    file("notes.txt", "my notes");
    const auto r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    EXPECT_EQ(read_file(dir / "notes.txt"), "my notes") << args;
  }
}

// A failed write on standard output is a failure with one line, except a
// closed pipe, which ends the output silently; either way the status says so.
TEST_F(streams, failed_writes_on_standard_output_fail_the_run) {
  big_input();
  const struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"\"$TW\" --help >/dev/full", "tintweave: standard output: No space left on device\n"},
      {"\"$TW\" --version >/dev/full", "tintweave: standard output: No space left on device\n"},
      {"\"$TW\" --sample -q -o - >/dev/full", "tintweave: standard output: No space left on device\n"},
      {"\"$TW\" --sample >/dev/full", "tintweave: standard output: No space left on device\n"},
      {"\"$TW\" --sample >&-", "tintweave: standard output: Bad file descriptor\n"},
      {"\"$TW\" --sample -q -o - >&-", "tintweave: standard output: Bad file descriptor\n"},
      {"trap '' PIPE; set -o pipefail; \"$TW\" -q -o - big.txt | head -c 1 >/dev/null", ""},
      {"trap '' PIPE; set -o pipefail; \"$TW\" big.txt | head -c 1 >/dev/null", ""},
  };
  for (const auto& c : cases) {
    const auto r = shell(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

TEST_F(streams, a_closed_report_pipe_still_writes_the_output_file_whole) {
  big_input();
  const auto r = shell(
      "set -o pipefail\n"
      "\"$TW\" -o out.rtf big.txt | head -c 100 >/dev/null; echo \"status $?\"\n"
      "\"$TW\" -q -o expected.rtf big.txt\n");
  EXPECT_EQ(r.out, "status 2\n");
  EXPECT_EQ(r.err, "") << "a closed pipe is not worth a message";
  ASSERT_GT(read_file(dir / "expected.rtf").size(), 100000u);
  EXPECT_EQ(read_file(dir / "out.rtf"), read_file(dir / "expected.rtf"));
  EXPECT_EQ(leftovers({"big.txt", "out.rtf", "expected.rtf"}), std::vector<std::string>{});
}

// The input comes through a FIFO that the test holds open, so the run is
// caught in the middle: no temporary exists yet, and a signal leaves the
// old output as it was and nothing else.
TEST_F(streams, a_signal_during_the_conversion_leaves_the_output_untouched) {
  for (const char* signal : {"INT", "TERM", "HUP"}) {
    const auto r = shell(std::string("set -m\n"  // so that a background job may still receive SIGINT
                                     "rm -f in.fifo; mkfifo in.fifo; echo old >out.rtf\n"
                                     "\"$TW\" -o out.rtf in.fifo >report.txt 2>&1 &\n"
                                     "pid=$!\n"
                                     "exec 3>in.fifo\n"
                                     "printf 'x<b>unfinished' >&3\n"
                                     "sleep 0.3\n"
                                     "ls -A | grep -v -e '^std' -e '^script.sh$' | sort | tr '\\n' ' '; echo\n"
                                     "kill -") +
                         signal +
                         " $pid\n"
                         "wait $pid; echo \"status $?\"\n"
                         "exec 3>&-\n"
                         "ls -A | grep -v -e '^std' -e '^script.sh$' | sort | tr '\\n' ' '; echo\n");
    const std::string files = "in.fifo out.rtf report.txt \n";
    const int number = std::string(signal) == "INT" ? 2 : std::string(signal) == "TERM" ? 15 : 1;
    EXPECT_EQ(r.out, files + "status " + std::to_string(128 + number) + "\n" + files) << signal;
    EXPECT_EQ(read_file(dir / "out.rtf"), "old\n") << signal;
  }
}

TEST_F(streams, bad_input_is_found_as_it_is_read) {
  // A sparse 3 GB file that starts with a byte no UTF-8 text holds. Under the
  // sanitizers its buffer's shadow alone takes seconds, so more time there.
  const std::string limits = sanitized ? "timeout 120 " : "ulimit -v 2000000; timeout 20 ";
  const struct {
    std::string script;
    std::string err;
  } cases[] = {
      {"timeout 20 \"$TW\" -q /dev/zero", "tintweave: /dev/zero: NUL character at byte 0\n"},
      {"timeout 20 \"$TW\" -q - </dev/urandom", "tintweave: <stdin>: "},
      {"printf '\\377' >huge.txt; truncate -s 3G huge.txt; " + limits + "\"$TW\" -q huge.txt",
       "tintweave: huge.txt: invalid UTF-8 at byte 0\n"},
      {"\"$TW\" -q - 0>/dev/null", "tintweave: <stdin>: read error: Bad file descriptor\n"},
      {"\"$TW\" -q - <&-", "tintweave: <stdin>: read error: Bad file descriptor\n"},
      {"\"$TW\" -q - </", "tintweave: <stdin>: is a directory\n"},
  };
  for (const auto& c : cases) {
    const auto r = shell(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.script;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.script << ": " << r.err;
  }
}

TEST_F(streams, input_too_large_for_memory_is_one_clear_line) {
  if (sanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  const auto r = shell("ulimit -v 400000; head -c 300M /dev/zero | tr '\\0' a | \"$TW\" -q -");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("tintweave: <stdin>: too large: out of memory after ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(streams, running_out_of_memory_while_converting_is_one_line) {
  if (sanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  std::string markup;
  // A run for every character: the tree and the document's runs take far
  // more than the markup.
  for (int i = 0; i < 1800000; ++i) markup += "<b>x</b>y";  // 16 MB
  file("many.txt", markup);
  // Room to read the 16 MB (32 MB as UTF-16), not to convert them.
  const auto r = shell("echo old >out.rtf; ulimit -v 100000; \"$TW\" -q -o out.rtf many.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tintweave: out of memory\n");
  EXPECT_TRUE(read_file(dir / "out.rtf") == "old\n") << "the old output is kept";
  EXPECT_EQ(leftovers({"many.txt", "out.rtf"}), std::vector<std::string>{});
}

TEST_F(streams, a_file_name_never_breaks_the_error_line) {
  const auto r = shell("\"$TW\" $'no\\nsuch\\e[2J.txt'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tintweave: \"no\\nsuch\\033[2J.txt\": cannot open: No such file or directory\n");
  const auto empty = run("''");
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, "tintweave: \"\": cannot open: No such file or directory\n");
}

TEST_F(streams, a_small_main_stack_is_enough) {
  if (sanitized) GTEST_SKIP() << "the sanitizers' own frames need more than the limit";
  file("in.txt", "a<b>bold<i>both</i></b>\r\n");
  const auto expected = run("in.txt");
  ASSERT_EQ(expected.status, 0);
  const auto r = shell("ulimit -s 64; \"$TW\" in.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected.out);
}

// The markup's ESC, OSC and BEL reach a terminal only as visible text; a
// file or a pipe gets the report's bytes exactly.
TEST_F(streams, controls_in_the_markup_never_steer_the_terminal) {
  file("esc.txt", "a\x1b]0;pwned\x07<b>\x1b[2J</b>");
  // `script` gives the program a terminal; its output comes back with CR LF.
  const auto terminal = shell("script -qec '\"$TW\" esc.txt' /dev/null");
  EXPECT_EQ(terminal.out.find('\x1b'), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find("input : a^[]0;pwned^G<b>^[[2J</b>\r\n"), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find("text : ^[[2J\r\n"), std::string::npos) << terminal.out;

  const auto preview = shell("script -qec '\"$TW\" -q --preview esc.txt' /dev/null");
  EXPECT_NE(preview.out.find("a^[]0;pwned^G\x1b[0;1m^[[2J\x1b[0m"), std::string::npos) << preview.out;

  const auto piped = run("esc.txt");
  EXPECT_NE(piped.out.find("input : a\x1b]0;pwned\x07<b>\x1b[2J</b>\n"), std::string::npos)
      << "a file gets the report byte for byte";
}

}  // namespace
