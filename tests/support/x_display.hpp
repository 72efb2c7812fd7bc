#pragma once

// An X server of the test's own (Xvfb) on a display number of its own, with
// DISPLAY naming it for as long as the object lives, and the X clipboard read
// back through xclip as a pasting program reads it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace tintweave::testing {

class x_display {
 public:
  // Whether Xvfb and xclip are there to run the tests that need them.
  static bool available() { return ::access("/usr/bin/Xvfb", X_OK) == 0 && ::access("/usr/bin/xclip", X_OK) == 0; }

  explicit x_display(int base) : number_(base + ::getpid() % 1000) {
    name_ = ":" + std::to_string(number_);
    server_ = ::fork();
    if (server_ == 0) {
      ::execl("/usr/bin/Xvfb", "Xvfb", name_.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number_);
    for (int i = 0; i < 500 && ::access(socket.c_str(), F_OK) != 0; ++i) ::usleep(10000);
    if (const char* old = std::getenv("DISPLAY")) saved_ = old;
    ::setenv("DISPLAY", name_.c_str(), 1);
  }
  x_display(const x_display&) = delete;
  x_display& operator=(const x_display&) = delete;
  ~x_display() {
    if (saved_)
      ::setenv("DISPLAY", saved_->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      int status = 0;
      ::waitpid(server_, &status, 0);
    }
  }

  const std::string& name() const { return name_; }

 private:
  int number_;
  std::string name_;
  pid_t server_ = -1;
  std::optional<std::string> saved_;
};

// What a program reads from the X clipboard for `target`, through xclip
// (which takes a large form in pieces, by the INCR protocol).
inline std::string read_x_clipboard(const std::string& target) {
  std::string out;
  FILE* pipe = ::popen(("xclip -o -selection clipboard -t '" + target + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

}  // namespace tintweave::testing
