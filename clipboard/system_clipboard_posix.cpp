#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "clipboard/system_clipboard.hpp"
#include "clipboard/x11_selection.hpp"

extern char** environ;

namespace tintweave::clipboard {
namespace {

enum class spawn_outcome { done, missing, failed, timed_out };

using steady = std::chrono::steady_clock;

// What is left of the time until `deadline`, in whole milliseconds, rounded
// up so that a poll never spins.
int milliseconds_until(steady::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60000));
}

// Hands `input` to the pipe, waiting for room no longer than `deadline`.
spawn_outcome feed(int fd, std::string_view input, steady::time_point deadline) {
  while (!input.empty()) {
    const ssize_t n = ::write(fd, input.data(), input.size());
    if (n > 0) {
      input.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return spawn_outcome::failed;
    pollfd room{fd, POLLOUT, 0};
    const int wait = milliseconds_until(deadline);
    if (wait == 0) return spawn_outcome::timed_out;
    if (::poll(&room, 1, wait) < 0 && errno != EINTR) return spawn_outcome::failed;
  }
  return spawn_outcome::done;
}

// The child's exit status, or nothing when it has not ended by `deadline`.
// Polled: portable, and a helper ends in milliseconds when the display
// answers.
bool wait_until(pid_t child, steady::time_point deadline, int& status) {
  for (;;) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return true;
    if (ended < 0 && errno != EINTR) return true;  // nothing left to wait for
    const int wait = milliseconds_until(deadline);
    if (wait == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, 10)));
  }
}

// Runs `argv` (looked up on PATH, no shell) with `input` on its standard
// input and its output sent to /dev/null: the tools leave a process behind
// that serves the clipboard, and it must not hold our output open. A tool
// that has not taken the input and ended within `limit` (a display that
// accepts the connection and never answers) is killed.
spawn_outcome run_with_input(std::vector<const char*> argv, std::string_view input, std::chrono::milliseconds limit) {
  const steady::time_point deadline = steady::now() + limit;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return spawn_outcome::failed;
  ::fcntl(pipe_ends[1], F_SETFD, FD_CLOEXEC);
  ::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The tool starts with SIGPIPE and SIGXFSZ at their defaults, whatever
  // this process ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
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
  spawn_outcome fed = feed(pipe_ends[1], input, deadline);
  ::close(pipe_ends[1]);
  ::sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  if (fed == spawn_outcome::timed_out || !wait_until(child, deadline, status)) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return spawn_outcome::timed_out;
  }
  return fed == spawn_outcome::done && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? spawn_outcome::done
                                                                                     : spawn_outcome::failed;
}

std::string seconds(std::chrono::milliseconds limit) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
  if (whole * 1000 == limit.count()) return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
  return std::to_string(limit.count()) + " ms";
}

bool has_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool put_on_clipboard(const rich_copy& copy, std::string& error, std::chrono::milliseconds limit) {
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
#ifdef TINTWEAVE_HAVE_XCB
    // On X, our own owner offers every form; xclip only when it cannot
    // reach the display itself.
    if (std::string_view(t.session) == "DISPLAY") {
      const x11_outcome owned = own_x11_clipboard(copy, limit);
      if (owned == x11_outcome::owned) return true;
      if (owned == x11_outcome::timed_out) {
        error = "the X display did not answer within " + seconds(limit);
        return false;
      }
    }
#endif
    switch (run_with_input(t.argv, copy.html_fragment, limit)) {
      case spawn_outcome::done:
        return true;
      case spawn_outcome::timed_out:
        error = std::string(t.argv[0]) + " did not finish within " + seconds(limit) + " (is the display answering?)";
        return false;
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
