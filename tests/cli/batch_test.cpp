// End-to-end: several FILEs in one run, each converted as if alone; and the
// outputs that would destroy an input, refused before anything is written.
#include <sys/stat.h>

#include <algorithm>

#include "tests/cli/cli_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using tintweave::testing::read_file;

class batch : public tintweave::testing::cli_fixture {
 protected:
  // Every file under `folder`, by name, with its bytes.
  std::vector<std::pair<std::string, std::string>> files_in(const std::string& folder) const {
    std::vector<std::pair<std::string, std::string>> found;
    if (!fs::exists(dir / folder)) return found;
    for (const auto& entry : fs::directory_iterator(dir / folder)) {
      found.emplace_back(entry.path().filename().string(), read_file(entry.path()));
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

// The inputs of a batch: matched in full, not matched in full (warned
// about), with controls and Japanese, an unreadable one and a missing one.
const std::vector<std::pair<std::string, std::string>> inputs = {
    {"full.txt", "a<b>bold</b> <font color=red>red <i>both</i></font>\n"},
    {"open.txt", "x<b>never closed <s>struck"},
    {"wide.txt", "\xE6\x97\xA5\xE6\x9C\xAC<u>\xE8\xAA\x9E</u>\ttab\x01"},
    {"bad.txt", "ok\xFFthen"},
    {"empty.txt", ""},
};

// A batch prints and writes what the same files converted one by one do:
// each run's standard output after a header, its errors and warnings in
// the same order, its document under its name, and the worst status; with
// one job or several, in every format, with the report and without.
TEST_F(batch, equals_the_files_converted_one_by_one) {
  std::string names;
  for (const auto& [name, bytes] : inputs) {
    file(name, bytes);
    names += name + " ";
  }
  names += "missing.txt";
  const std::vector<std::string> all = {"full.txt", "open.txt", "wide.txt", "bad.txt", "empty.txt", "missing.txt"};
  const struct {
    const char* format;
    const char* extension;
  } formats[] = {{"rtf", "rtf"}, {"html", "html"}, {"text", "txt"}, {"ansi", "ans"}, {"json", "json"}};
  for (const auto& f : formats) {
    for (const std::string extra : {"", "-q ", "--lint --tree "}) {
      const std::string flags = extra + "-f " + f.format + " ";
      std::string expected_out, expected_err;
      int worst = 0;
      fs::remove_all(dir / "one");
      fs::create_directory(dir / "one");
      for (const std::string& name : all) {
        const std::string stem = name.substr(0, name.find('.'));
        const auto single = run(flags + "-o one/" + stem + "." + f.extension + " " + name);
        if (!single.out.empty()) {
          expected_out += (expected_out.empty() ? "" : "\n") + ("==> " + name + " <==\n") + single.out;
        }
        expected_err += single.err;
        worst = std::max(worst, single.status);
      }
      ASSERT_EQ(worst, 2) << "the unreadable input fails its run";
      ASSERT_EQ(files_in("one").size(), 4u) << "all but the unreadable and the missing";
      for (const char* jobs : {"-j 1 ", "-j 3 ", ""}) {
        const std::string command = flags + jobs + "-O many " + names;
        fs::remove_all(dir / "many");
        fs::create_directory(dir / "many");
        const auto batch = run(command);
        EXPECT_EQ(batch.status, worst) << command;
        EXPECT_EQ(batch.out, expected_out) << command;
        EXPECT_EQ(batch.err, expected_err) << command;
        EXPECT_EQ(files_in("many"), files_in("one")) << command;
      }
    }
  }
}

// Without -O the batch checks and reports (xargs gives it its names), and
// one FILE prints exactly what it always did: no header.
TEST_F(batch, reports_without_writing_and_one_file_has_no_header) {
  file("a.txt", "<b>a</b>");
  file("b.txt", "<i>b");
  const auto a = run("a.txt");
  const auto b = run("b.txt");
  const auto both = run("a.txt b.txt");
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, "==> a.txt <==\n" + a.out + "\n==> b.txt <==\n" + b.out);
  EXPECT_EQ(both.err, a.err + b.err);
  EXPECT_EQ(run("--strict -q a.txt b.txt").status, 1) << "the worst status: b is not matched in full";
  const auto no_folder = run("-O out a.txt b.txt");
  EXPECT_EQ(no_folder.status, 2);
  EXPECT_EQ(no_folder.err, "tintweave: out: No such file or directory (-O writes into a folder that exists)\n");
  file("out", "a file");
  EXPECT_EQ(run("-O out a.txt b.txt").err, "tintweave: out: not a folder (-O writes into a folder that exists)\n");
  fs::remove(dir / "out");
  fs::create_directory(dir / "out");
  const auto one = run("-O out a.txt");
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, a.out) << "one FILE under -O: no header";
  EXPECT_EQ(read_file(dir / "out/a.rtf"), (run("-f rtf -o - a.txt").out));
  EXPECT_EQ(run("-q a.txt b.txt").out, "") << "nothing printed, no header";
}

// --files-from reads names one a line, or ended by NUL with -0 (a name may
// then hold a line break), from standard input or a file, after the FILEs.
TEST_F(batch, files_from_a_list_are_the_same_as_files_as_arguments) {
  file("a.txt", "<b>a</b>");
  file("b c.txt", "<u>spaced</u>");
  file("line\nbreak.txt", "<s>odd name</s>");
  fs::create_directory(dir / "expected");
  const auto expected = run("-f text -O expected a.txt 'b c.txt' $'line\\nbreak.txt'");
  ASSERT_EQ(expected.status, 0) << expected.err;
  const auto wanted = files_in("expected");
  ASSERT_EQ(wanted.size(), 3u);
  const struct {
    const char* script;
  } cases[] = {
      {"printf 'b c.txt\\0line\\nbreak.txt\\0' | \"$TW\" -f text "
       "-O got -0 --files-from - a.txt"},
      {"printf 'a.txt\\0b c.txt\\0line\\nbreak.txt' >list; \"$TW\" -f text -O got --null --files-from=list"},
      {"find . -maxdepth 1 -name '*.txt' -print0 | \"$TW\" -f text -O got -0 --files-from -"},
      {"printf 'a.txt\\n\\nb c.txt\\n' | \"$TW\" -f text -O got --files-from - $'line\\nbreak.txt'"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir / "got");
    fs::create_directory(dir / "got");
    const auto r = shell(c.script);
    EXPECT_EQ(r.status, 0) << c.script << ": " << r.err;
    EXPECT_EQ(files_in("got"), wanted) << c.script;
  }
  // A list naming one file is that file alone; an empty list does nothing.
  const auto alone = shell("echo a.txt | \"$TW\" --files-from -");
  EXPECT_EQ(alone.out, run("a.txt").out);
  const auto none = shell("\"$TW\" --files-from - </dev/null");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out + none.err, "");
  const auto missing = run("--files-from no-list.txt");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "tintweave: no-list.txt: cannot read the names of --files-from\n");
  const auto shared = shell("echo a.txt | \"$TW\" -o x.rtf --files-from - b.txt");
  EXPECT_EQ(shared.status, 2);
  EXPECT_EQ(shared.err,
            "tintweave: -o writes one document: with several FILEs, write each with -O DIR (see 'tintweave --help')\n");
}

// Two inputs that would write one file, or a document that would replace
// an input, stop the batch before anything is written.
TEST_F(batch, outputs_that_collide_or_replace_an_input_are_refused_first) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  file("a/x.txt", "<b>a</b>");
  file("b/x.txt", "<b>b</b>");
  file("y.rtf", "<i>y</i>");
  file("z.txt", "<u>z</u>");
  fs::create_directory(dir / "out");
  fs::create_hard_link(dir / "z.txt", dir / "out/z.html");
  const struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"-O out z.txt a/x.txt b/x.txt", "'a/x.txt' and 'b/x.txt' would both write 'out/x.rtf'"},
      {"-O out/ z.txt a/x.txt a/x.txt", "'a/x.txt' and 'a/x.txt' would both write 'out/x.rtf'"},
      {"-O . a/x.txt y.rtf", "the output file './y.rtf' is the input file 'y.rtf': write the documents elsewhere"},
      {"-O out -f html a/x.txt z.txt",
       "the output file 'out/z.html' is the input file 'z.txt': write the documents elsewhere"},
      {"-O out ..", "'..' has no name to write under -O"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, std::string("tintweave: ") + c.err + "\n") << c.args;
    EXPECT_EQ(files_in("out").size(), 1u) << c.args << ": nothing written";
    EXPECT_EQ(read_file(dir / "y.rtf"), "<i>y</i>");
    EXPECT_EQ(read_file(dir / "z.txt"), "<u>z</u>");
  }
}

// -o naming the very input, by any name or link, is refused before
// anything is written: the markup stays; standard input alike.
TEST_F(batch, an_output_that_is_the_input_is_refused) {
  const std::string markup = "<b>the source</b>\n";
  fs::create_directory(dir / "sub");
  file("page.txt", markup);
  fs::create_symlink("page.txt", dir / "link.txt");
  fs::create_symlink("../page.txt", dir / "sub/deep.txt");
  fs::create_hard_link(dir / "page.txt", dir / "hard.txt");
  fs::create_symlink("sub", dir / "subdir");
  const struct {
    const char* script;
    const char* output;
    const char* input;
  } cases[] = {
      {"\"$TW\" -q -o page.txt page.txt", "page.txt", "'page.txt'"},
      {"\"$TW\" -q -o ./page.txt page.txt", "./page.txt", "'page.txt'"},
      {"\"$TW\" -o link.txt page.txt", "link.txt", "'page.txt'"},
      {"\"$TW\" -q -o page.txt link.txt", "page.txt", "'link.txt'"},
      {"\"$TW\" -q -f text -o subdir/deep.txt hard.txt", "subdir/deep.txt", "'hard.txt'"},
      {"\"$TW\" -q -o hard.txt page.txt", "hard.txt", "'page.txt'"},
      {"\"$TW\" -q -o page.txt - <page.txt", "page.txt", "(standard input)"},
      {"\"$TW\" -q -o hard.txt <page.txt", "hard.txt", "(standard input)"},
      {"\"$TW\" -q -o page.txt /dev/stdin <page.txt", "page.txt", "'/dev/stdin'"},
      {"\"$TW\" -q -f text -o /dev/stdout page.txt >>page.txt", "/dev/stdout", "'page.txt'"},
  };
  for (const auto& c : cases) {
    const auto r = shell(c.script);
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_EQ(r.out, "") << c.script;
    EXPECT_EQ(r.err, std::string("tintweave: the output file '") + c.output + "' is the input file " + c.input +
                         ": write the document elsewhere\n")
        << c.script;
    EXPECT_EQ(read_file(dir / "page.txt"), markup) << c.script;
    EXPECT_EQ(leftovers({"page.txt", "link.txt", "hard.txt", "sub", "subdir"}), std::vector<std::string>{}) << c.script;
  }
  // Another file, or a stream that is no regular file, is no input.
  EXPECT_EQ(run("-q -o copy.rtf page.txt").status, 0);
  EXPECT_EQ(shell("cat page.txt | \"$TW\" -q -f text -o /dev/stdout").status, 0);
}

// A file the user may not write is refused as `echo x >file` refuses it,
// though the folder is writable: as an unprivileged user, also when the
// tests run as root.
TEST_F(batch, a_file_the_user_may_not_write_is_refused_as_the_shell_would) {
  const bool root = ::geteuid() == 0;
  if (root && std::system("command -v setpriv >/dev/null") != 0) {
    GTEST_SKIP() << "setpriv (util-linux) is needed to run as another user";
  }
  const std::string as_user = root ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
  ::chmod(dir.c_str(), 0777);
  file("in.txt", "<b>new</b>");
  file("ro.rtf", "old");
  ::chmod((dir / "ro.rtf").c_str(), 0444);
  struct stat before;
  ASSERT_EQ(::stat((dir / "ro.rtf").c_str(), &before), 0);
  const auto shell_says = shell(as_user + "bash -c 'echo x >ro.rtf'");
  ASSERT_NE(shell_says.status, 0) << "the shell was let write it: not unprivileged";
  ASSERT_NE(shell_says.err.find("Permission denied"), std::string::npos) << shell_says.err;
  const auto r = shell(as_user + "\"$TW\" -q -o ro.rtf in.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tintweave: ro.rtf: cannot write: Permission denied\n");
  EXPECT_EQ(read_file(dir / "ro.rtf"), "old");
  struct stat after;
  ASSERT_EQ(::stat((dir / "ro.rtf").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(leftovers({"in.txt", "ro.rtf"}), std::vector<std::string>{});
}

}  // namespace
