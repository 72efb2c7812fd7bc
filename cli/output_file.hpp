#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "cli/outcome.hpp"

namespace tintweave::cli {

using done = outcome<std::monostate>;

// The file that `-o` names. What it guarantees:
// - a regular file is replaced whole or not at all: the bytes go to a new
//   temporary beside it (created exclusively, written through its one
//   descriptor, synced) that is renamed over it; its mode, owner and group
//   are kept where the process may set them;
// - a symbolic link is followed: its target is replaced, the link stays;
// - a file with several hard links, or one in a directory we may not write,
//   is rewritten in place once the bytes are complete, so it stays one file;
// - anything else (a FIFO, a terminal, /dev/null) is written directly.
class output_target {
 public:
  // Checks, before anything is printed, that `path` can be written; creates
  // nothing.
  static outcome<output_target> check(const std::string& path);

  // Writes `bytes` as described above.
  done write(std::string_view bytes) const;

  const std::string& path() const { return path_; }

 private:
  explicit output_target(std::string path) : path_(std::move(path)) {}

  std::string path_;  // as the user gave it
};

// Makes SIGINT, SIGTERM and SIGHUP remove a temporary that is being written
// before the process ends by them, and turns a closed pipe on standard output
// into a write error instead of a silent death. Call once at start.
void prepare_signals();

namespace detail {

// A complete temporary beside `target`, waiting to be renamed over it;
// removed unless committed, also when a signal of prepare_signals ends the
// process meanwhile. Exposed for tests.
class staged_file {
 public:
  staged_file(staged_file&& other) noexcept
      : shown_(std::move(other.shown_)),
        target_(std::move(other.target_)),
        temporary_(std::move(other.temporary_)),
        pending_(other.pending_) {
    other.pending_ = false;
  }
  staged_file& operator=(staged_file&&) = delete;
  ~staged_file();

  // The temporary's bytes, synced, ready for commit; or why not.
  static outcome<staged_file> stage(const std::string& shown, const std::string& target, std::string_view bytes);
  done commit();

  const std::string& temporary() const { return temporary_; }

 private:
  staged_file(std::string shown, std::string target, std::string temporary)
      : shown_(std::move(shown)), target_(std::move(target)), temporary_(std::move(temporary)) {}

  std::string shown_;
  std::string target_;
  std::string temporary_;
  bool pending_ = true;
};

}  // namespace detail
}  // namespace tintweave::cli
