#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/outcome.hpp"

namespace tintweave::cli {

using done = outcome<std::monostate>;

// What a writer hands its bytes to, piece by piece.
using byte_sink = std::function<void(std::string_view)>;

// A regular file as the system knows it, whatever name or link reaches it:
// device and inode, or on Windows the volume's serial number and the file's
// index.
struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const file_identity&) const = default;
};

// The regular file that the input `path` reads ("-": the one standard input
// is open on), links followed; none for anything else, or nothing there.
std::optional<file_identity> identify_input(const std::string& path);

// The file that `-o` names. What it guarantees:
// - an existing file that we may not write is refused, as the shell's
//   redirection would refuse it, though its folder be writable;
// - a regular file is replaced whole or not at all: the bytes go to a new
//   temporary beside it as they are made (created exclusively, written
//   through its one descriptor, synced) that is renamed over it once they are
//   complete; its mode, owner and group are kept where the process may set
//   them;
// - a symbolic link is followed: its target is replaced, the link stays;
// - a file with several hard links, or one in a directory we may not write,
//   is rewritten in place once the bytes are complete, so it stays one file,
//   and only once the space they need is known to be there: it ends whole
//   or as it was;
// - a path that names one of our open descriptors (/dev/stdout, /dev/fd/N,
//   the very file that standard output or error is open on) is written as
//   that stream, where the caller left it (appended, after the report);
// - anything else that is not a regular file (a FIFO, a terminal, a device,
//   a socket; on Windows CON, NUL, COM1...) is written directly, never
//   replaced.
class output_target {
 public:
  // Checks, before anything is printed, that `path` can be written; creates
  // nothing.
  static outcome<output_target> check(const std::string& path);

  // Writes what `produce` hands to its sink, as described above: a file that
  // is replaced, a stream and (on POSIX) a FIFO, device or socket take the
  // pieces as they come, so the whole need never be in memory; a file
  // written in place takes them once they are all made. If `produce`
  // throws, a regular file is left as it was and the exception passes on.
  done write(const std::function<void(const byte_sink&)>& produce) const;

  // The regular file that write would change, as it is now (one of our
  // streams: the file it is open on); none when there is none yet, or it
  // is no regular file.
  std::optional<file_identity> identity() const;

 private:
  explicit output_target(std::string path) : path_(std::move(path)) {}

  std::string path_;  // as the user gave it
};

// Makes every signal that would end the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM...) remove a temporary that is being written
// before it does, and turns a closed pipe and a file size limit into write
// errors (EPIPE, EFBIG) instead of a silent death. Call once at start.
void prepare_signals();

namespace detail {

#ifndef _WIN32
// Rewrites the regular file open on `fd` with `bytes`, keeping its inode:
// the space is reserved (posix_fallocate, or with `reserve` false or where
// that is not supported, by writing the growth first) before any old byte
// changes, so a full disk or a size limit leaves it as it was; the ending
// signals of prepare_signals are held back from the first change to the
// sync, so one that arrives meanwhile ends the run only once the file is
// whole. 0, or the errno that stopped it. Exposed for tests.
int rewrite_in_place(int fd, std::string_view bytes, bool reserve = true);
// Called with 0, 1, 2... between the steps of rewrite_in_place (and between
// its pieces of 256 KiB) when set, so that a test can send a signal at each;
// null in the program.
extern void (*rewrite_step)(int point);
#else
// Whether `path` ends in a name that Windows takes for a device in any
// folder: CON, NUL, AUX, PRN, COM1-9, LPT1-9, in any case, with or without an
// extension. Exposed for tests.
bool names_a_device(const std::string& path);
#endif

// A temporary beside `target` that takes the bytes as they are made and is
// renamed over the target once they are complete; removed unless committed,
// also when a signal of prepare_signals ends the process meanwhile. Exposed
// for tests.
class staged_file {
 public:
  staged_file(staged_file&& other) noexcept
      : shown_(std::move(other.shown_)),
        target_(std::move(other.target_)),
        temporary_(std::move(other.temporary_)),
        file_(other.file_),
        error_(other.error_),
        pending_(other.pending_),
        slot_(other.slot_) {
    other.file_ = no_file;
    other.pending_ = false;
    other.slot_ = -1;
  }
  staged_file& operator=(staged_file&&) = delete;
  ~staged_file();

  // A new, empty temporary, created exclusively; or why not.
  static outcome<staged_file> create(const std::string& shown, const std::string& target);
  // Appends to the temporary. After a failed write the rest is dropped and
  // commit reports the failure.
  void append(std::string_view bytes);
  // Gives the temporary the target's mode, owner and group, syncs it and
  // renames it over the target; or why not.
  done commit();

  const std::string& temporary() const { return temporary_; }

 private:
  static constexpr std::intptr_t no_file = -1;

  staged_file(std::string shown, std::string target) : shown_(std::move(shown)), target_(std::move(target)) {}

  std::string shown_;
  std::string target_;
  std::string temporary_;
  std::intptr_t file_ = no_file;  // the open temporary: a descriptor, or a HANDLE on Windows
  unsigned long error_ = 0;       // the first failed write's errno or GetLastError()
  bool pending_ = false;          // a temporary exists and is not yet renamed
  int slot_ = -1;                 // where a signal finds its name, if anywhere

  // Forgets the name where a signal would find it.
  void release_slot();
};

}  // namespace detail
}  // namespace tintweave::cli
