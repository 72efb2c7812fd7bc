#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "clipboard/system_clipboard.hpp"

extern char** environ;

namespace tintweave::clipboard {
namespace {

enum class spawn_outcome { done, missing, failed };

// Runs `argv` (looked up on PATH, no shell) with `input` on its standard
// input and its output sent to /dev/null: the tools leave a process behind
// that serves the clipboard, and it must not hold our output open.
spawn_outcome run_with_input(std::vector<const char*> argv, std::string_view input) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return spawn_outcome::failed;
  ::fcntl(pipe_ends[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The tool starts with SIGPIPE at its default, whatever this process ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  argv.push_back(nullptr);
  pid_t child = 0;
  const int rc = ::posix_spawnp(&child, argv[0], &actions, &attributes, const_cast<char* const*>(argv.data()), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[0]);
  if (rc != 0) {
    ::close(pipe_ends[1]);
    return rc == ENOENT ? spawn_outcome::missing : spawn_outcome::failed;
  }
  // A tool that exits early must not end us with SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  bool written = true;
  while (!input.empty() && written) {
    const ssize_t n = ::write(pipe_ends[1], input.data(), input.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) input.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(pipe_ends[1]);
  ::sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? spawn_outcome::done : spawn_outcome::failed;
}

bool has_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool put_on_clipboard(const rich_copy& copy, std::string& error) {
  struct tool {
    const char* session;  // the variable that tells the session is there
    std::vector<const char*> argv;
  };
  const tool tools[] = {
      {"WAYLAND_DISPLAY", {"wl-copy", "--type", "text/html"}},
      {"DISPLAY", {"xclip", "-selection", "clipboard", "-t", "text/html"}},
  };
  for (const tool& t : tools) {
    if (!has_env(t.session)) continue;
    switch (run_with_input(t.argv, copy.html_fragment)) {
      case spawn_outcome::done:
        return true;
      case spawn_outcome::failed:
        error = std::string(t.argv[0]) + " could not take the copy";
        return false;
      case spawn_outcome::missing:
        break;
    }
  }
  error = "--copy needs wl-copy (Wayland) or xclip (X11) and a session of that kind; neither was found";
  return false;
}

}  // namespace tintweave::clipboard
