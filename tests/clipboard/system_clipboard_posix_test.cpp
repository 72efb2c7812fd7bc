// --copy's tools, played by scripts that record how they were run.
#include "clipboard/system_clipboard.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/read_file.hpp"

namespace {

namespace fs = std::filesystem;
using tintweave::clipboard::put_on_clipboard;
using tintweave::clipboard::rich_copy;

// Sets environment variables for one test and puts them back after it.
class clipboard_tools : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tintweave-clip-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const char* name : {"PATH", "WAYLAND_DISPLAY", "DISPLAY"}) {
      const char* value = ::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("PATH", folder.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    fs::remove_all(folder);
  }

  // A tool that writes its arguments, one a line, and its input beside it,
  // and says something on its output, which must not reach ours. PATH holds
  // only the fakes, so the script names cat by its path.
  void fake_tool(const std::string& name, int status = 0) {
    const fs::path script = folder / name;
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (folder / "args").string()
                          << "'\n"
                          << "/bin/cat > '" << (folder / "input").string() << "'\n"
                          << "echo chatter; echo noise >&2\n"
                          << "exit " << status << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // A tool whose script is `body`, after it has written its process id.
  void tool_script(const std::string& name, const std::string& body) {
    const fs::path script = folder / name;
    std::ofstream(script) << "#!/bin/sh\necho $$ > '" << (folder / "pid").string() << "'\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // The saved PATH's `program`, or "" when it has none.
  std::string installed(const std::string& program) const {
    for (const auto& [name, value] : saved) {
      if (name != "PATH" || !value) continue;
      std::stringstream path(*value);
      for (std::string dir; std::getline(path, dir, ':');) {
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
      }
    }
    return "";
  }

  std::string read(const char* name) { return tintweave::testing::read_file((folder / name).string()); }

  fs::path folder;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  const rich_copy copy{"{\\rtf1 x}", "<b>日本語 😀 'quoted' $HOME</b>", "text"};
  // A display no server holds, named "unix:" so that reaching it is tried
  // over the local socket alone: ":N" also tries TCP to localhost, which a
  // machine without /etc/hosts asks its DNS for, past the copy's limit.
  static constexpr const char* unreachable_display = "unix:65533";
};

TEST_F(clipboard_tools, wayland_gets_the_html_through_wl_copy) {
  fake_tool("wl-copy");
  fake_tool("xclip");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  ::setenv("DISPLAY", unreachable_display, 1);
  std::string error;
  ASSERT_TRUE(put_on_clipboard(copy, error)) << error;
  EXPECT_EQ(read("args"), "--type\ntext/html\n");
  EXPECT_EQ(read("input"), copy.html_fragment);
}

TEST_F(clipboard_tools, x11_gets_it_through_xclip_also_when_wl_copy_is_missing) {
  fake_tool("xclip");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  ::setenv("DISPLAY", unreachable_display, 1);
  std::string error;
  ASSERT_TRUE(put_on_clipboard(copy, error)) << error;
  EXPECT_EQ(read("args"), "-selection\nclipboard\n-t\ntext/html\n");
  EXPECT_EQ(read("input"), copy.html_fragment);
}

TEST_F(clipboard_tools, one_line_when_no_tool_serves_the_session) {
  struct case_t {
    const char* tool;
    const char* session;
  };
  // No tool; a tool but no session of its kind; a session but not its tool.
  const case_t cases[] = {{nullptr, "DISPLAY"}, {"xclip", "WAYLAND_DISPLAY"}, {"wl-copy", "DISPLAY"}};
  for (const case_t c : cases) {
    if (c.tool) fake_tool(c.tool);
    ::setenv(c.session, "x", 1);
    std::string error;
    EXPECT_FALSE(put_on_clipboard(copy, error));
    EXPECT_EQ(error, "--copy needs wl-copy (Wayland) or xclip (X11) and a session of that kind; neither was found");
    ::unsetenv(c.session);
    fs::remove(folder / (c.tool ? c.tool : "none"));
  }
}

TEST_F(clipboard_tools, a_failing_tool_is_reported) {
  fake_tool("xclip", 1);
  ::setenv("DISPLAY", unreachable_display, 1);
  std::string error;
  EXPECT_FALSE(put_on_clipboard(copy, error));
  EXPECT_EQ(error, "xclip could not take the copy");
}

// A tool that has not finished by the limit is ended, whether it never
// reads its input (more than a pipe holds) or reads it and then waits for
// ever, and the copy fails with one line.
TEST_F(clipboard_tools, a_tool_that_never_finishes_is_ended_at_the_limit) {
  const struct {
    const char* body;
    std::size_t input;
  } cases[] = {{"exec /bin/sleep 60", 1 << 20}, {"/bin/cat >/dev/null; exec /bin/sleep 60", 1 << 20}};
  ::setenv("DISPLAY", unreachable_display, 1);
  for (const auto& c : cases) {
    tool_script("xclip", c.body);
    const rich_copy big{"", std::string(c.input, 'x'), ""};
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(put_on_clipboard(big, error, std::chrono::seconds(1))) << c.body;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.body;
    EXPECT_EQ(error, "xclip did not finish within 1 second (is the display answering?)") << c.body;
    const pid_t tool = std::stoi(read("pid"));
    EXPECT_TRUE(::kill(tool, 0) != 0 && errno == ESRCH) << c.body << ": the tool is ended and reaped";
  }
}

// The real xclip, on a display that accepts the connection and never
// answers: a listening socket where X clients look first on Linux (the
// abstract name of /tmp/.X11-unix/X<n>), never accepted.
TEST_F(clipboard_tools, a_display_that_never_answers_ends_within_the_limit) {
#ifndef __linux__
  GTEST_SKIP() << "the fake display uses Linux's abstract socket names";
#endif
  const std::string xclip = installed("xclip");
  if (xclip.empty()) GTEST_SKIP() << "xclip is not installed";
  fs::create_symlink(xclip, folder / "xclip");
  const int display = 6000 + ::getpid() % 1000;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  name.copy(address.sun_path + 1, name.size());  // abstract: a leading NUL
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), size), 0) << std::strerror(errno);
  ASSERT_EQ(::listen(server, 4), 0);
  ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(put_on_clipboard(copy, error, std::chrono::seconds(1)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
#ifdef TINTWEAVE_HAVE_XCB
  EXPECT_EQ(error, "the X display did not answer within 1 second");
#else
  EXPECT_EQ(error, "xclip did not finish within 1 second (is the display answering?)");
#endif
  ::close(server);
}

#ifdef TINTWEAVE_HAVE_XCB
// What a program reads from the X clipboard for `target`, through xclip.
std::string read_clipboard(const std::string& target) {
  std::string out;
  FILE* pipe = ::popen(("xclip -o -selection clipboard -t '" + target + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// On a real X server (Xvfb), every form a program may ask for is offered,
// each the copy's own bytes, until another program takes the clipboard.
TEST(x11_clipboard, every_target_holds_its_form_until_another_program_takes_the_clipboard) {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xclip"}) {
    if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
  }
  const int display = 7000 + ::getpid() % 1000;
  const std::string name = ":" + std::to_string(display);
  const pid_t server = ::fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    ::execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
  for (int i = 0; i < 500 && ::access(socket.c_str(), F_OK) != 0; ++i) ::usleep(10000);
  const char* saved = ::getenv("DISPLAY");
  const std::optional<std::string> old_display = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("DISPLAY", name.c_str(), 1);

  const rich_copy copy{"{\\rtf1 r\\u-26530 ?}", "<div>h \xE5\xA4\xAA</div>", "t\xC3\xA9\xE5\xA4\xAA\nx"};
  std::string error;
  EXPECT_TRUE(put_on_clipboard(copy, error)) << error;
  const std::string targets = read_clipboard("TARGETS");
  const struct {
    const char* target;
    std::string bytes;
  } forms[] = {
      {"UTF8_STRING", copy.text},    {"text/plain;charset=utf-8", copy.text},
      {"STRING", "t\xE9?\nx"},  // Latin-1, with '?' for what it cannot hold
      {"text/plain", copy.text},     {"text/html", copy.html_fragment},
      {"text/rtf", copy.rtf},        {"text/richtext", copy.rtf},
      {"application/rtf", copy.rtf},
  };
  for (const auto& f : forms) {
    EXPECT_NE(targets.find(std::string(f.target) + "\n"), std::string::npos) << f.target << " not offered: " << targets;
    EXPECT_EQ(read_clipboard(f.target), f.bytes) << f.target;
  }
  EXPECT_EQ(std::system("printf later | xclip -selection clipboard -i"), 0);
  EXPECT_EQ(read_clipboard("UTF8_STRING"), "later");

  if (old_display)
    ::setenv("DISPLAY", old_display->c_str(), 1);
  else
    ::unsetenv("DISPLAY");
  ::kill(server, SIGTERM);
  int status = 0;
  ::waitpid(server, &status, 0);
}
#endif

}  // namespace
