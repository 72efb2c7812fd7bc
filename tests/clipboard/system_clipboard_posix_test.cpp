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

#include "clipboard/x11_selection.hpp"
#include "tests/support/read_file.hpp"
#include "tests/support/x_display.hpp"

#ifdef TINTWEAVE_HAVE_XCB
#include <xcb/xcb.h>

#include <thread>
#endif

namespace {

namespace fs = std::filesystem;
using tintweave::clipboard::put_on_clipboard;
using tintweave::clipboard::rich_copy;
using tintweave::clipboard::use_xcb_library;

// Where libxcb is not there, the copy goes to xclip, which offers the HTML
// alone, and the run says so.
constexpr const char* no_xcb = "libtintweave-no-xcb.so.1";
const std::string no_xcb_error = std::string(no_xcb) + ": cannot open shared object file: No such file or directory";
#ifdef TINTWEAVE_HAVE_XCB
const std::string html_alone = "the clipboard holds the HTML alone, through xclip: " + no_xcb_error;
#endif

// What follows a failure of xclip's: why the program's own owner was not used.
#ifdef TINTWEAVE_HAVE_XCB
const std::string after_xclip = "; " + no_xcb_error;
#else
const std::string after_xclip;
#endif

// The result of a copy that xclip took, as this build reports it.
void expect_taken_by_xclip(bool put, const std::string& error) {
#ifdef TINTWEAVE_HAVE_XCB
  EXPECT_FALSE(put);
  EXPECT_EQ(error, html_alone);
#else
  EXPECT_TRUE(put) << error;
#endif
}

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
    // The tools are the fakes' to play; a test that means the real owner says so.
    use_xcb_library(no_xcb);
  }
  void TearDown() override {
    use_xcb_library("libxcb.so.1");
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
  expect_taken_by_xclip(put_on_clipboard(copy, error), error);
  EXPECT_EQ(read("args"), "-selection\nclipboard\n-t\ntext/html\n");
  EXPECT_EQ(read("input"), copy.html_fragment);
}

// Each failure names its own cause: no display, a tool missing, a tool that
// failed, a display that cannot be reached, libxcb that cannot be loaded.
TEST_F(clipboard_tools, a_failure_names_its_cause) {
  struct case_t {
    std::vector<std::pair<const char*, int>> tools;  // fakes and their exit statuses
    const char* wayland;
    const char* display;
    bool real_xcb;
    std::string error;
  };
  const case_t cases[] = {
      {{{"xclip", 0}, {"wl-copy", 0}},
       nullptr,
       nullptr,
       true,
       "--copy needs a display, and neither WAYLAND_DISPLAY nor DISPLAY is set"},
      {{{"xclip", 0}},
       "wayland-0",
       nullptr,
       true,
       "--copy needs wl-copy on Wayland, and it was not found (DISPLAY is not set for X11)"},
      {{{"wl-copy", 3}}, "wayland-0", unreachable_display, true, "wl-copy could not take the copy (exit status 3)"},
#ifdef TINTWEAVE_HAVE_XCB
      {{{"xclip", 0}},
       nullptr,
       unreachable_display,
       true,
       "cannot connect to the X display \"unix:65533\" (no server there, or it refused the connection)"},
      {{{"xclip", 0}}, nullptr, "no display", true, "the X display \"no display\" is not a display's name"},
      {{},
       nullptr,
       unreachable_display,
       false,
       "--copy on X11 needs libxcb or xclip, and neither was found: " + no_xcb_error},
      {{{"xclip", 1}},
       nullptr,
       unreachable_display,
       false,
       "xclip could not take the copy (exit status 1); " + no_xcb_error},
#else
      {{}, nullptr, unreachable_display, false, "--copy needs xclip on X11, and it was not found"},
      {{{"xclip", 1}}, nullptr, unreachable_display, false, "xclip could not take the copy (exit status 1)"},
#endif
  };
  for (const case_t& c : cases) {
    for (const auto& [tool, status] : c.tools) fake_tool(tool, status);
    if (c.wayland) ::setenv("WAYLAND_DISPLAY", c.wayland, 1);
    if (c.display) ::setenv("DISPLAY", c.display, 1);
    use_xcb_library(c.real_xcb ? "libxcb.so.1" : no_xcb);
    std::string error;
    EXPECT_FALSE(put_on_clipboard(copy, error)) << c.error;
    EXPECT_EQ(error, c.error);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DISPLAY");
    for (const auto& [tool, status] : c.tools) fs::remove(folder / tool);
  }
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
    EXPECT_EQ(error, "xclip did not finish within 1 second (is the display answering?)" + after_xclip) << c.body;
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
  use_xcb_library("libxcb.so.1");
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
using tintweave::testing::read_x_clipboard;
using tintweave::testing::x_display;

class x11_clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_display::available()) GTEST_SKIP() << "Xvfb or xclip is not installed";
    display.emplace(7000);
  }
  std::optional<x_display> display;
};

// On a real X server (Xvfb), every form a program may ask for is offered,
// each the copy's own bytes, until another program takes the clipboard.
TEST_F(x11_clipboard, every_target_holds_its_form_until_another_program_takes_the_clipboard) {
  const rich_copy copy{"{\\rtf1 r\\u-26530 ?}", "<div>h \xE5\xA4\xAA</div>", "t\xC3\xA9\xE5\xA4\xAA\nx"};
  std::string error;
  EXPECT_TRUE(put_on_clipboard(copy, error)) << error;
  const std::string targets = read_x_clipboard("TARGETS");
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
    EXPECT_EQ(read_x_clipboard(f.target), f.bytes) << f.target;
  }
  EXPECT_EQ(std::system("printf later | xclip -selection clipboard -i"), 0);
  EXPECT_EQ(read_x_clipboard("UTF8_STRING"), "later");
}

// Forms larger than one X request (16 MiB with big requests) go in pieces,
// and several programs may read them at once, each getting its form whole.
TEST_F(x11_clipboard, forms_larger_than_a_request_are_read_whole_by_readers_at_once) {
  const std::size_t size = (17 << 20) + 12345;
  std::string text, latin1;
  while (text.size() < size) {
    const std::string n = std::to_string(text.size());
    text += "t\xC3\xA9 " + n + "\n";
    latin1 += "t\xE9 " + n + "\n";
  }
  rich_copy copy{std::string(size + 3, 'r'), std::string(size + 7, 'h'), text};
  copy.rtf.back() = '}';
  copy.html_fragment.front() = '<';
  std::string error;
  ASSERT_TRUE(put_on_clipboard(copy, error)) << error;
  const std::pair<const char*, const std::string*> forms[] = {
      {"UTF8_STRING", &copy.text},        {"text/plain", &copy.text}, {"STRING", &latin1},
      {"text/html", &copy.html_fragment}, {"text/rtf", &copy.rtf},    {"application/rtf", &copy.rtf},
  };
  std::vector<std::string> read(std::size(forms));
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    readers.emplace_back([&, i] { read[i] = read_x_clipboard(forms[i].first); });
  }
  for (std::thread& reader : readers) reader.join();
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    EXPECT_EQ(read[i].size(), forms[i].second->size()) << forms[i].first;
    EXPECT_TRUE(read[i] == *forms[i].second) << forms[i].first;
  }
}

// A raw X client, to play requestors that misbehave.
class requestor {
 public:
  requestor() : x_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    window_ = xcb_generate_id(x_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, &events);
    property_ = atom("TINTWEAVE_TEST");
  }
  requestor(const requestor&) = delete;
  requestor& operator=(const requestor&) = delete;
  ~requestor() { xcb_disconnect(x_); }

  xcb_atom_t atom(const char* name) {
    auto* reply =
        xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  // Asks for `target` and returns the type of what the owner put first.
  xcb_atom_t ask(const char* target) {
    xcb_convert_selection(x_, window_, atom("CLIPBOARD"), atom(target), property_, XCB_CURRENT_TIME);
    xcb_flush(x_);
    while (xcb_generic_event_t* event = xcb_wait_for_event(x_)) {
      const bool notified = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
      std::free(event);
      if (notified) break;
    }
    return type();
  }

  xcb_atom_t type() {
    auto* reply = xcb_get_property_reply(
        x_, xcb_get_property(x_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const xcb_atom_t type = reply != nullptr ? reply->type : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return type;
  }

  // Deletes the property, asking for the next piece, and says whether the
  // owner put one within `wait`.
  bool next_piece(std::chrono::milliseconds wait) {
    xcb_delete_property(x_, window_, property_);
    xcb_flush(x_);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
        const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        const bool piece = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && notify->atom == property_ &&
                           notify->state == XCB_PROPERTY_NEW_VALUE;
        std::free(event);
        if (piece) return true;
      }
      ::usleep(10000);
    }
    return false;
  }

 private:
  xcb_connection_t* x_;
  xcb_window_t window_ = 0;
  xcb_atom_t property_ = XCB_ATOM_NONE;
};

// A requestor that stops taking pieces, or goes away in the middle, holds no
// one else up; the one that stopped is given up after the piece limit.
TEST_F(x11_clipboard, a_requestor_that_stops_or_vanishes_holds_no_one_up) {
  const rich_copy copy{"{\\rtf1 small}", "<b>small</b>", std::string((17 << 20) + 1, 't')};
  const auto piece_limit = std::chrono::seconds(3);
  const auto result = tintweave::clipboard::own_x11_clipboard(copy, std::chrono::seconds(5), piece_limit);
  ASSERT_EQ(result.outcome, tintweave::clipboard::x11_outcome::owned) << result.why;

  requestor stalled;
  ASSERT_EQ(stalled.ask("UTF8_STRING"), stalled.atom("INCR"));
  EXPECT_TRUE(stalled.next_piece(std::chrono::seconds(2))) << "the first piece";
  {
    requestor vanishing;
    ASSERT_EQ(vanishing.ask("UTF8_STRING"), vanishing.atom("INCR"));
    EXPECT_TRUE(vanishing.next_piece(std::chrono::seconds(2)));
  }
  const auto stalled_since = std::chrono::steady_clock::now();
  EXPECT_EQ(read_x_clipboard("text/html"), copy.html_fragment);
  EXPECT_EQ(read_x_clipboard("text/rtf"), copy.rtf);
  EXPECT_LT(std::chrono::steady_clock::now() - stalled_since, piece_limit) << "answered while the stalled one waits";
  EXPECT_TRUE(read_x_clipboard("UTF8_STRING") == copy.text);

  std::this_thread::sleep_until(stalled_since + piece_limit + std::chrono::milliseconds(500));
  EXPECT_FALSE(stalled.next_piece(std::chrono::seconds(1))) << "given up after the piece limit";
}
#endif

}  // namespace
