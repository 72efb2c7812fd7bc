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

struct spawn_result {
  spawn_outcome outcome;
  int status = 0;  // the tool's wait status, when it failed
};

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
spawn_result run_with_input(std::vector<const char*> argv, std::string_view input, std::chrono::milliseconds limit) {
  const steady::time_point deadline = steady::now() + limit;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {spawn_outcome::failed};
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
    return {rc == ENOENT ? spawn_outcome::missing : spawn_outcome::failed};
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
    return {spawn_outcome::timed_out};
  }
  if (fed == spawn_outcome::done && WIFEXITED(status) && WEXITSTATUS(status) == 0) return {spawn_outcome::done};
  return {spawn_outcome::failed, status};
}

// Why a tool failed, from its wait status.
std::string failure(const char* tool, int status) {
  std::string why = std::string(tool) + " could not take the copy";
  if (WIFEXITED(status)) return why + " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  if (WIFSIGNALED(status)) return why + " (ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  return why;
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
  const bool wayland = has_env("WAYLAND_DISPLAY");
  const bool x11 = has_env("DISPLAY");
  if (!wayland && !x11) {
    error = "--copy needs a display, and neither WAYLAND_DISPLAY nor DISPLAY is set";
    return false;
  }
  // Each message names the tool or the step that failed, not the last one tried.
  const auto tool_failed = [&](const char* tool, spawn_result r) {
    if (r.outcome == spawn_outcome::timed_out) {
      error = std::string(tool) + " did not finish within " + seconds(limit) + " (is the display answering?)";
    } else {
      error = failure(tool, r.status);
    }
    return false;
  };
  if (wayland) {
    const spawn_result r = run_with_input({"wl-copy", "--type", "text/html"}, copy.html_fragment, limit);
    if (r.outcome == spawn_outcome::done) return true;
    if (r.outcome != spawn_outcome::missing) return tool_failed("wl-copy", r);
    if (!x11) {
      error = "--copy needs wl-copy on Wayland, and it was not found (DISPLAY is not set for X11)";
      return false;
    }
  }
  // On X, our own owner offers every form; xclip, which offers the HTML
  // alone, only when libxcb cannot be loaded.
  std::string without_owner;
#ifdef TINTWEAVE_HAVE_XCB
  x11_result owned = own_x11_clipboard(copy, limit);
  switch (owned.outcome) {
    case x11_outcome::owned:
      return true;
    case x11_outcome::timed_out:
      error = "the X display did not answer within " + seconds(limit);
      return false;
    case x11_outcome::failed:
      error = std::move(owned.why);
      return false;
    case x11_outcome::no_library:
      without_owner = std::move(owned.why);
      break;
  }
#endif
  const spawn_result r =
      run_with_input({"xclip", "-selection", "clipboard", "-t", "text/html"}, copy.html_fragment, limit);
  switch (r.outcome) {
    case spawn_outcome::done:
      if (without_owner.empty()) return true;
      // The RTF and the text are not on the clipboard: a paste that asks for them gets nothing.
      error = "the clipboard holds the HTML alone, through xclip: " + without_owner;
      return false;
    case spawn_outcome::missing:
      error = without_owner.empty() ? "--copy needs xclip on X11, and it was not found"
                                    : "--copy on X11 needs libxcb or xclip, and neither was found: " + without_owner;
      return false;
    default:
      tool_failed("xclip", r);
      if (!without_owner.empty()) error += "; " + without_owner;
      return false;
  }
}

}  // namespace tintweave::clipboard
