// --copy's tools, played by scripts that record how they were run.
#include "clipboard/system_clipboard.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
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

  std::string read(const char* name) { return tintweave::testing::read_file((folder / name).string()); }

  fs::path folder;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  const rich_copy copy{"{\\rtf1 x}", "<b>日本語 😀 'quoted' $HOME</b>", "text"};
};

TEST_F(clipboard_tools, wayland_gets_the_html_through_wl_copy) {
  fake_tool("wl-copy");
  fake_tool("xclip");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  ::setenv("DISPLAY", ":0", 1);
  std::string error;
  ASSERT_TRUE(put_on_clipboard(copy, error)) << error;
  EXPECT_EQ(read("args"), "--type\ntext/html\n");
  EXPECT_EQ(read("input"), copy.html_fragment);
}

TEST_F(clipboard_tools, x11_gets_it_through_xclip_also_when_wl_copy_is_missing) {
  fake_tool("xclip");
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  ::setenv("DISPLAY", ":0", 1);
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
  ::setenv("DISPLAY", ":0", 1);
  std::string error;
  EXPECT_FALSE(put_on_clipboard(copy, error));
  EXPECT_EQ(error, "xclip could not take the copy");
}

}  // namespace
