#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <time.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "cli/output_file.hpp"
#include "cli/shown_name.hpp"

namespace tintweave::cli {
namespace {

// The temporaries that a signal must remove, one slot for each being
// written at once (a batch writes several). Plain storage and lock-free
// flags, because the handler may only read memory and call unlink.
constexpr int temporary_slots = 64;
char pending_temporary[temporary_slots][PATH_MAX];
std::atomic<bool> slot_taken[temporary_slots];  // claimed by a staged file
std::atomic<bool> slot_named[temporary_slots];  // its name is complete

// In-place rewrites under way on any thread, and whether a signal is ending
// the run: a rewrite that has begun is let finish, and none begins after.
std::atomic<int> rewrites_running{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void remove_temporary_and_die(int signal) {
  ending = true;
  // The thread of a rewrite holds the signal back; here, on another, the
  // rewrite is waited for, so the file ends whole.
  while (rewrites_running > 0) {
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
  for (int slot = 0; slot < temporary_slots; ++slot) {
    if (slot_named[slot]) ::unlink(pending_temporary[slot]);
  }
  // Die by the same signal.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(signal, &default_action, nullptr);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
  ::raise(signal);
}

std::string reason(int error) { return std::strerror(error); }

failure fail(const std::string& shown, const char* what, int error) {
  return failure{shown + ": " + what + ": " + reason(error)};
}

// `path` with symbolic links followed to the file they name, which may not
// exist yet. A relative link is read against the directory of the link.
std::string follow_links(std::string path, int& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) {
      error = errno;
      return {};
    }
    link.resize(static_cast<std::size_t>(n));
    if (link.empty() || link[0] != '/') {
      const auto slash = path.find_last_of('/');
      if (slash != std::string::npos) link.insert(0, path, 0, slash + 1);
    }
    path = std::move(link);
  }
  error = ELOOP;
  return {};
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

class descriptor {
 public:
  explicit descriptor(int fd) : fd_(fd) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing reports the last deferred write error (NFS, quotas).
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Opens what is not a regular file for writing: a socket by connecting to
// it, anything else (FIFO, terminal, device) as a file. A descriptor, or -1
// with errno set.
int open_directly(const std::string& path, const struct stat& st) {
  if (!S_ISSOCK(st.st_mode)) return ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

// The number of the open descriptor that `path` names: /dev/stdout and its
// kin and /dev/fd/N or /proc/self/fd/N by their names, whether N is open or
// not; otherwise the standard stream open for writing on the very file that
// `path` resolves to. -1 when it names none.
int named_descriptor(const std::string& path) {
  const std::string_view name(path);
  if (name == "/dev/stdin") return STDIN_FILENO;
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  const std::string own_proc = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                  std::string_view("/proc/thread-self/fd/"), std::string_view(own_proc)}) {
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return -1;
    }
    return std::stoi(std::string(digits));
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
    struct stat stream;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &stream) == 0 && stream.st_dev == st.st_dev &&
        stream.st_ino == st.st_ino) {
      return fd;
    }
  }
  return -1;
}

// 0 when `fd` is open for writing; else the error a write would meet.
int writable_descriptor(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1) return errno;
  return (flags & O_ACCMODE) == O_RDONLY ? EBADF : 0;
}

// Hands the pieces to `fd` as they come; after a failed write the rest is
// dropped and the failure reported.
done stream_to(int fd, const std::string& shown, const std::function<void(const byte_sink&)>& produce) {
  int error = 0;
  produce([fd, &error](std::string_view piece) {
    if (error == 0) error = write_all(fd, piece);
  });
  if (error != 0) return fail(shown, "cannot write", error);
  return std::monostate{};
}

int pwrite_all(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return 0;
}

// A name no other run can hold, short so any valid target name works.
std::string temporary_name(const std::string& directory) {
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = directory + "/.tintweave-";
  for (int i = 0; i < 8; ++i) name += digits[random() % (sizeof digits - 1)];
  return name;
}

// Every signal whose default action ends the process and that a handler
// may catch. SIGPIPE and SIGXFSZ are not among them: they are ignored, so
// that the write fails (EPIPE, EFBIG) and the run reports it.
std::vector<int> ending_signals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE, SIGSEGV,
                              SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGSYS,  SIGVTALRM, SIGPROF};
#ifdef __linux__
  signals.insert(signals.end(), {SIGSTKFLT, SIGPOLL, SIGPWR});
#endif
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
#endif
  return signals;
}

// Holds back the ending signals on this thread while it lives; one that
// arrives meanwhile stays pending and acts when the old mask comes back.
class ending_signals_held {
 public:
  ending_signals_held() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : ending_signals()) sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ending_signals_held(const ending_signals_held&) = delete;
  ending_signals_held& operator=(const ending_signals_held&) = delete;
  ~ending_signals_held() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// Counts a rewrite as under way while it lives, unless a signal is already
// ending the run. Seen in either order by the handler: it sets `ending`
// before it reads the count, the rewrite counts itself before it reads
// `ending`.
class rewrite_running {
 public:
  rewrite_running() {
    ++rewrites_running;
    refused_ = ending;
  }
  rewrite_running(const rewrite_running&) = delete;
  rewrite_running& operator=(const rewrite_running&) = delete;
  ~rewrite_running() { --rewrites_running; }
  bool refused() const { return refused_; }

 private:
  bool refused_;
};

}  // namespace

void prepare_signals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int signal : {SIGPIPE, SIGXFSZ}) ::sigaction(signal, &ignore, nullptr);
  struct sigaction action {};
  action.sa_handler = remove_temporary_and_die;
  // Not reset on entry: a second signal while the first waits for a
  // rewrite waits too, on its own thread.
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : ending_signals()) {
    struct sigaction old {};
    // A signal the caller ignores (nohup, a background job) stays ignored;
    // one that a sanitizer or debugger already catches keeps its handler.
    if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) {
      continue;
    }
    ::sigaction(signal, &action, nullptr);
  }
}

outcome<output_target> output_target::check(const std::string& path) {
  const std::string shown = shown_name(path);
  if (const int fd = named_descriptor(path); fd >= 0) {
    if (const int error = writable_descriptor(fd)) return fail(shown, "cannot write", error);
    return output_target(path);
  }
  int error = 0;
  const std::string target = follow_links(path, error);
  if (error != 0) return fail(shown, "cannot write", error);
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return failure{shown + ": is a directory"};
    // Writable itself, as the shell's redirection requires, though a
    // regular file is then replaced: a folder we may write does not make
    // a file we may not write ours to replace.
    if (::access(target.c_str(), W_OK) != 0) return fail(shown, "cannot write", errno);
  } else if (errno != ENOENT || ::access(directory_of(target).c_str(), W_OK | X_OK) != 0) {
    return fail(shown, "cannot write", errno);  // stat's reason, or else access's
  }
  return output_target(path);
}

done output_target::write(const std::function<void(const byte_sink&)>& produce) const {
  const std::string shown = shown_name(path_);
  // A stream of ours is written as the caller set it up: at its offset, or
  // appended, after what the run has printed there.
  if (const int fd = named_descriptor(path_); fd >= 0) {
    if (const int error = writable_descriptor(fd)) return fail(shown, "cannot write", error);
    return stream_to(fd, shown, produce);
  }
  int error = 0;
  const std::string target = follow_links(path_, error);
  if (error != 0) return fail(shown, "cannot write", error);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return failure{shown + ": is a directory"};
  if (exists && !S_ISREG(st.st_mode)) {
    descriptor fd(open_directly(target, st));
    if (fd.get() < 0) return fail(shown, "cannot write", errno);
    if (done written = stream_to(fd.get(), shown, produce); !written) return written;
    if (const int closed = fd.close()) return fail(shown, "cannot write", closed);
    return std::monostate{};
  }
  if (exists && ::access(target.c_str(), W_OK) != 0) return fail(shown, "cannot write", errno);
  // A file that must stay the one file it is.
  if (exists && (st.st_nlink > 1 || ::access(directory_of(target).c_str(), W_OK | X_OK) != 0)) {
    std::string bytes;
    produce([&bytes](std::string_view piece) { bytes += piece; });
    descriptor fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return fail(shown, "cannot write", errno);
    if (const int failed = detail::rewrite_in_place(fd.get(), bytes)) return fail(shown, "cannot write", failed);
    if (const int closed = fd.close()) return fail(shown, "cannot write", closed);
    return std::monostate{};
  }
  auto staged = detail::staged_file::create(shown, target);
  if (!staged) return failure{staged.error()};
  produce([&staged](std::string_view piece) { staged->append(piece); });
  return staged->commit();
}

namespace {

std::optional<file_identity> identity_of(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return file_identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<file_identity> identify_input(const std::string& path) {
  struct stat st;
  if ((path == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st)) != 0) return std::nullopt;
  return identity_of(st);
}

std::optional<file_identity> output_target::identity() const {
  struct stat st;
  const int fd = named_descriptor(path_);
  if ((fd >= 0 ? ::fstat(fd, &st) : ::stat(path_.c_str(), &st)) != 0) return std::nullopt;
  return identity_of(st);
}

namespace detail {

void (*rewrite_step)(int point) = nullptr;

int rewrite_in_place(int fd, std::string_view bytes, bool reserve) {
  // From the first change to the file to its last (the reservation, the
  // growth, the bytes, the truncation, the sync), a signal that would end
  // the run waits, so the file ends whole; it acts once the mask is back.
  const ending_signals_held held;
  const rewrite_running running;
  if (running.refused()) return EINTR;  // a signal is ending the run: the file stays as it was
  int point = 0;
  const auto step = [&point] {
    if (rewrite_step != nullptr) rewrite_step(point++);
  };
  step();
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  const off_t old_size = st.st_size;
  const auto new_size = static_cast<off_t>(bytes.size());
  // The space first: writing over bytes already on the disk needs none, but
  // holes and growth do, and a full disk must be met before any old byte
  // changes.
  int error = EOPNOTSUPP;
  if (reserve && new_size > 0) {
    do error = ::posix_fallocate(fd, 0, new_size);
    while (error == EINTR);
  }
  step();
  std::string_view head = bytes;
  if (error == EOPNOTSUPP || error == ENOSYS || new_size == 0) {
    // No way to reserve (some network and copy-on-write file systems): the
    // part beyond the old end is written first, where it changes nothing
    // if it does not fit; the rest goes over blocks that hold old bytes.
    error = 0;
    if (new_size > old_size) {
      error = pwrite_all(fd, bytes.substr(static_cast<std::size_t>(old_size)), old_size);
      head = bytes.substr(0, static_cast<std::size_t>(old_size));
    }
    step();
  }
  if (error != 0) {
    // A failed reservation may have grown the file; the old bytes are as
    // they were.
    if (::fstat(fd, &st) == 0 && st.st_size != old_size) (void)::ftruncate(fd, old_size);
    return error;
  }
  // In pieces of 256 KiB, which cost nothing a write, so that a test's
  // points fall between them too.
  constexpr std::size_t piece = std::size_t{1} << 18;
  for (std::size_t at = 0; at < head.size(); at += piece) {
    if (const int failed = pwrite_all(fd, head.substr(at, piece), static_cast<off_t>(at))) return failed;
    step();
  }
  if (::ftruncate(fd, new_size) != 0) return errno;
  step();
  if (::fsync(fd) != 0) return errno;
  step();
  return 0;
}

outcome<staged_file> staged_file::create(const std::string& shown, const std::string& target) {
  struct stat st;
  // Never wider than the file it replaces, even while it is being written.
  const mode_t first_mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0666;
  // Made before the file, so that nothing which may fail lies between
  // opening the file and handing it to the object that removes it.
  staged_file staged(shown, target);
  // Created exclusively: a name that someone else made (a planted link
  // included) is never opened, and the bytes go through this one descriptor.
  for (int attempt = 0; attempt < 100 && staged.file_ == no_file; ++attempt) {
    std::string temporary = temporary_name(directory_of(target));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, first_mode);
    if (fd < 0 && errno != EEXIST) return fail(shown, "cannot write", errno);
    if (fd < 0) continue;
    staged.file_ = fd;
    staged.temporary_ = std::move(temporary);
    staged.pending_ = true;
  }
  if (staged.file_ == no_file) return fail(shown, "cannot write", EEXIST);
  if (staged.temporary_.size() < PATH_MAX) {
    for (int slot = 0; slot < temporary_slots; ++slot) {
      if (slot_taken[slot].exchange(true)) continue;
      std::memcpy(pending_temporary[slot], staged.temporary_.c_str(), staged.temporary_.size() + 1);
      slot_named[slot] = true;
      staged.slot_ = slot;
      break;
    }
  }
  return staged;
}

void staged_file::append(std::string_view bytes) {
  if (error_ == 0) error_ = static_cast<unsigned long>(write_all(static_cast<int>(file_), bytes));
}

done staged_file::commit() {
  descriptor file(static_cast<int>(file_));
  file_ = no_file;
  if (error_ != 0) return fail(shown_, "cannot write", static_cast<int>(error_));
  if (struct stat st; ::stat(target_.c_str(), &st) == 0) {
    // Owner first: changing it clears the set-user and set-group bits.
    if (::fchown(file.get(), st.st_uid, st.st_gid) != 0) (void)::fchown(file.get(), static_cast<uid_t>(-1), st.st_gid);
    (void)::fchmod(file.get(), st.st_mode & 07777);
  }
  if (::fsync(file.get()) != 0) return fail(shown_, "cannot write", errno);
  if (int error = file.close()) return fail(shown_, "cannot write", error);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(shown_, "cannot replace", errno);
  pending_ = false;
  release_slot();
  // The new name must outlive a crash too.
  const int dir = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return std::monostate{};
}

staged_file::~staged_file() {
  if (file_ != no_file) ::close(static_cast<int>(file_));
  if (!pending_) return;
  release_slot();
  ::unlink(temporary_.c_str());
}

void staged_file::release_slot() {
  if (slot_ < 0) return;
  slot_named[slot_] = false;
  slot_taken[slot_] = false;
  slot_ = -1;
}

}  // namespace detail
}  // namespace tintweave::cli
