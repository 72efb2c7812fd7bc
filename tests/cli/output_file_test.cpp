// The output file's guarantees, on real files of each kind.
#include "cli/output_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

#include "tests/support/read_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tintweave::cli;
using tintweave::testing::read_file;

constexpr uid_t nobody = 65534;

class output_file : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tintweave-out-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }

  fs::path file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }

  // Checks and writes as the command line does; the error, or "" on success.
  static std::string write(const fs::path& path, std::string_view bytes) {
    auto target = output_target::check(path.string());
    if (!target) return target.error();
    const done written = target->write([bytes](const byte_sink& sink) { sink(bytes); });
    return written ? "" : written.error();
  }

  // Entries of the folder other than `expected`: temporaries left behind.
  std::vector<std::string> leftovers(std::initializer_list<std::string> expected) const {
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
    }
    return extra;
  }

  fs::path dir;
};

TEST_F(output_file, a_symbolic_link_is_followed_and_stays_a_link) {
  fs::create_directory(dir / "sub");
  file("sub/real.rtf", "old");
  fs::create_symlink("sub/real.rtf", dir / "link.rtf");  // relative to the link's folder
  fs::create_symlink(dir / "link.rtf", dir / "chain.rtf");
  EXPECT_EQ(write(dir / "chain.rtf", "new"), "");
  EXPECT_TRUE(fs::is_symlink(dir / "link.rtf"));
  EXPECT_TRUE(fs::is_symlink(dir / "chain.rtf"));
  EXPECT_EQ(read_file(dir / "sub/real.rtf"), "new");
  fs::create_symlink("sub/absent.rtf", dir / "dangling.rtf");
  EXPECT_EQ(write(dir / "dangling.rtf", "made"), "");
  EXPECT_EQ(read_file(dir / "sub/absent.rtf"), "made") << "a dangling link's target is created";
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.rtf"));
  EXPECT_EQ(leftovers({"sub", "link.rtf", "chain.rtf", "dangling.rtf"}), std::vector<std::string>{});
}

TEST_F(output_file, mode_is_kept_and_a_new_file_follows_the_umask) {
  const fs::path secret = file("secret.rtf", "old");
  ::chmod(secret.c_str(), 0600);
  EXPECT_EQ(write(secret, "new"), "");
  struct stat st;
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(secret), "new");

  const mode_t mask = ::umask(022);
  EXPECT_EQ(write(dir / "fresh.rtf", "x"), "");
  ::umask(mask);
  ASSERT_EQ(::stat((dir / "fresh.rtf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(output_file, owner_and_group_are_kept_where_the_process_may_set_them) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file back to another owner";
  const fs::path theirs = file("theirs.rtf", "old");
  ASSERT_EQ(::chown(theirs.c_str(), nobody, nobody), 0);
  EXPECT_EQ(write(theirs, "new"), "");
  struct stat st;
  ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody);
  EXPECT_EQ(st.st_gid, nobody);
}

TEST_F(output_file, a_hard_linked_file_stays_one_file) {
  const fs::path a = file("a.rtf", "old and longer than the new bytes");
  fs::create_hard_link(a, dir / "b.rtf");
  struct stat before;
  ::stat(a.c_str(), &before);
  EXPECT_EQ(write(a, "new"), "");
  struct stat after;
  ::stat(a.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(read_file(dir / "b.rtf"), "new") << "the other name sees the new bytes, trimmed";
  EXPECT_EQ(leftovers({"a.rtf", "b.rtf"}), std::vector<std::string>{});
}

TEST_F(output_file, a_fifo_a_device_or_a_socket_is_written_directly_never_replaced) {
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_file(fifo); });
  EXPECT_EQ(write(fifo, "through the pipe"), "");
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));

  EXPECT_EQ(write("/dev/null", "discarded"), "");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A socket is connected to, as a reader listening there expects.
  const fs::path socket_path = dir / "sock";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  std::string over_socket;
  std::thread server([&] {
    const int connection = ::accept(listener, nullptr, nullptr);
    char buffer[64];
    for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;) over_socket.append(buffer, n);
    ::close(connection);
  });
  EXPECT_EQ(write(socket_path, "through the socket"), "");
  server.join();
  ::close(listener);
  EXPECT_EQ(over_socket, "through the socket");
  EXPECT_TRUE(fs::is_socket(socket_path));
  EXPECT_EQ(leftovers({"pipe", "sock"}), std::vector<std::string>{});
}

// Bytes made piece by piece land whole, in order, whether the file is
// replaced or rewritten in place; a producer that fails part-way (out of
// memory) leaves the file as it was and no temporary behind.
TEST_F(output_file, pieces_land_whole_and_a_failing_producer_changes_nothing) {
  const fs::path replaced = file("replaced.rtf", "old");
  const fs::path linked = file("linked.rtf", "old");
  fs::create_hard_link(linked, dir / "other.rtf");
  const auto three_pieces = [](const byte_sink& sink) {
    sink("one ");
    sink(std::string(1 << 20, 'x'));
    sink(" three");
  };
  const auto failing = [](const byte_sink& sink) {
    sink("half of it");
    throw std::bad_alloc();
  };
  for (const fs::path& target : {replaced, linked}) {
    auto checked = output_target::check(target.string());
    ASSERT_TRUE(checked);
    EXPECT_THROW((void)checked->write(failing), std::bad_alloc) << target;
    EXPECT_EQ(read_file(target), "old") << target;
    EXPECT_EQ(leftovers({"replaced.rtf", "linked.rtf", "other.rtf"}), std::vector<std::string>{}) << target;
    EXPECT_TRUE(checked->write(three_pieces)) << target;
    EXPECT_EQ(read_file(target), "one " + std::string(1 << 20, 'x') + " three") << target;
  }
  EXPECT_EQ(read_file(dir / "other.rtf"), read_file(linked)) << "still one file";
  EXPECT_EQ(leftovers({"replaced.rtf", "linked.rtf", "other.rtf"}), std::vector<std::string>{});
}

TEST_F(output_file, a_long_name_works) {
  const std::string name = std::string(241, 'n') + ".rtf";  // 245 bytes
  EXPECT_EQ(write(dir / name, "x"), "");
  EXPECT_EQ(read_file(dir / name), "x");
  EXPECT_EQ(leftovers({name}), std::vector<std::string>{});
}

TEST_F(output_file, what_cannot_be_written_is_refused_before_anything_is_made) {
  EXPECT_EQ(write(dir / "no/such/dir/out.rtf", "x"),
            (dir / "no/such/dir/out.rtf").string() + ": cannot write: No such file or directory");
  EXPECT_EQ(write(dir, "x"), dir.string() + ": is a directory");
  EXPECT_EQ(leftovers({}), std::vector<std::string>{});
}

// Runs `body` in a child process as an unprivileged user, so that the
// permission checks apply also when the tests run as root. Its exit status.
template <class Body>
int as_unprivileged(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(output_file, a_writable_file_in_a_locked_folder_is_written_in_place) {
  fs::create_directory(dir / "locked");
  const fs::path inside = file("locked/out.rtf", "old");
  if (::geteuid() == 0) {
    ::chown(dir.c_str(), nobody, nobody);
    ::chown(inside.c_str(), nobody, nobody);
  }
  ::chmod((dir / "locked").c_str(), 0555);  // owned by root when running as root: locked for nobody
  const int status = as_unprivileged([&] {
    if (!write(inside, "new").empty()) return 1;
    return write(dir / "locked/other.rtf", "x").find("Permission denied") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(status, 0) << "1: the writable file was refused; 2: a new file in the locked folder was not";
  EXPECT_EQ(read_file(inside), "new");
  ::chmod((dir / "locked").c_str(), 0755);
}

// A file the user may not write is refused as the shell's redirection
// refuses it, though the folder would let a temporary replace it: another
// user's and the user's own read-only file alike, each kept as it was.
TEST_F(output_file, a_file_the_user_may_not_write_is_refused_in_a_writable_folder) {
  fs::create_directory(dir / "open");
  ::chmod((dir / "open").c_str(), 0777);
  const fs::path theirs = file("open/theirs.rtf", "theirs");
  const fs::path own = file("open/own.rtf", "own");
  if (::geteuid() == 0) ::chown(own.c_str(), nobody, nobody);  // theirs stays root's
  ::chmod(theirs.c_str(), 0444);
  ::chmod(own.c_str(), 0444);
  struct stat before;
  ASSERT_EQ(::stat(theirs.c_str(), &before), 0);
  const int status = as_unprivileged([&] {
    int failed = 0;
    if (write(theirs, "new") != theirs.string() + ": cannot write: Permission denied") failed |= 1;
    if (write(own, "new") != own.string() + ": cannot write: Permission denied") failed |= 2;
    // Past the check too, as a file made read-only between the two would be.
    auto checked = output_target::check((dir / "open/late.rtf").string());
    if (!checked) return 8;
    file("open/late.rtf", "late");
    ::chmod((dir / "open/late.rtf").c_str(), 0444);
    if (checked->write([](const byte_sink& sink) { sink("new"); })) failed |= 4;
    return failed;
  });
  EXPECT_EQ(status, 0) << "1: another user's read-only file, 2: one's own, 4: after the check; not refused";
  EXPECT_EQ(read_file(theirs), "theirs");
  EXPECT_EQ(read_file(own), "own");
  EXPECT_EQ(read_file(dir / "open/late.rtf"), "late");
  struct stat after;
  ASSERT_EQ(::stat(theirs.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

// Every signal that would end the run while the temporary is being written
// removes it first; the target keeps what it held.
TEST_F(output_file, ending_signals_remove_the_temporary) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGABRT,
                     SIGRTMIN + 3}) {
    const fs::path target = file("out.rtf", "old");
    const pid_t pid = ::fork();
    if (pid == 0) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT, SIGXCPU and SIGABRT would dump one
      prepare_signals();
      auto staged = detail::staged_file::create("out.rtf", target.string());
      if (!staged) ::_exit(1);
      staged->append(std::string(1 << 20, 'x'));
      if (!fs::exists(staged->temporary())) ::_exit(1);
      ::raise(signal);
      ::_exit(2);  // not reached: the signal ends the process
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(leftovers({"out.rtf"}), std::vector<std::string>{}) << "signal " << signal;
  }
}

// The signal and the point of rewrite_in_place at which a child sends it.
int signal_to_send = 0;
int point_to_send_at = 0;
void send_at_point(int point) {
  if (point == point_to_send_at) ::raise(signal_to_send);
}

// An in-place rewrite that an ending signal meets at any point between its
// steps still ends whole: the signal ends the run once the file holds the
// new bytes (under both names), or, sent before the rewrite began, the file
// keeps the old. Shrinking and growing, with the space reserved and with the
// growth written first, over several pieces.
TEST_F(output_file, an_in_place_rewrite_met_by_an_ending_signal_ends_whole) {
  const auto pattern = [](std::size_t size, char first) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i % 23);
    return bytes;
  };
  struct shape {
    std::size_t old_size, new_size;
    bool reserve;
  };
  const std::size_t piece = std::size_t{1} << 18;  // rewrite_in_place's
  for (const shape& c : {shape{5 * piece / 2, 3 * piece / 2, true}, shape{5 * piece / 2, 3 * piece / 2, false},
                         shape{3 * piece / 2, 5 * piece / 2, true}, shape{3 * piece / 2, 5 * piece / 2, false}}) {
    const std::string old_bytes = pattern(c.old_size, 'a');
    const std::string new_bytes = pattern(c.new_size, 'A');
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGRTMIN + 1}) {
      int points = 0;
      for (int point = 0;; ++point) {
        const std::string where = "signal " + std::to_string(signal) + " at point " + std::to_string(point) + ", " +
                                  std::to_string(c.old_size) + " -> " + std::to_string(c.new_size) +
                                  (c.reserve ? " reserved" : " growth first");
        const fs::path a = file("a.rtf", old_bytes);
        fs::create_hard_link(a, dir / "b.rtf");
        const pid_t pid = ::fork();
        if (pid == 0) {
          const rlimit no_core{0, 0};
          ::setrlimit(RLIMIT_CORE, &no_core);
          prepare_signals();
          signal_to_send = signal;
          point_to_send_at = point;
          detail::rewrite_step = send_at_point;
          const int fd = ::open(a.c_str(), O_WRONLY);
          const int error = detail::rewrite_in_place(fd, new_bytes, c.reserve);
          ::_exit(error == 0 ? 3 : 4);  // 3: no such point, the rewrite ran through
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string after = read_file(a);
        const bool ran_through = WIFEXITED(status) && WEXITSTATUS(status) == 3;
        if (!ran_through) {
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << where << ", status " << status;
          EXPECT_TRUE(after == old_bytes || after == new_bytes)
              << where << ": mixed, " << after.size() << " bytes starting " << after.substr(0, 8);
          EXPECT_TRUE(read_file(dir / "b.rtf") == after) << where;
        }
        fs::remove(a);
        fs::remove(dir / "b.rtf");
        if (ran_through) break;
        ++points;
      }
      EXPECT_GE(points, 5) << "signal " << signal << ": the rewrite offered too few points";
    }
  }
}

// A signal that the caller ignores stays ignored, and one that someone else
// (a sanitizer, a debugger) already handles keeps its handler.
TEST_F(output_file, signals_handled_or_ignored_by_others_are_left_alone) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGUSR1, &ignore, nullptr);
    struct sigaction own {};
    own.sa_handler = [](int) { ::_exit(42); };
    ::sigaction(SIGUSR2, &own, nullptr);
    prepare_signals();
    ::raise(SIGUSR1);
    ::raise(SIGUSR2);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "status " << status;
}

// Runs `body` in a child process with a 64 KiB tmpfs mounted on `mount_point`
// (in a mount namespace of its own, so nothing outlives the child). Its exit
// status; 77 when no tmpfs could be mounted.
template <class Body>
int on_small_tmpfs(const fs::path& mount_point, Body body) {
  fs::create_directories(mount_point);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0) {
      if (::unshare(CLONE_NEWNS) != 0) ::_exit(77);
    } else {
      // An unprivileged user may mount in a user namespace of its own, as
      // root there.
      const std::string uid = "0 " + std::to_string(::getuid()) + " 1";
      const std::string gid = "0 " + std::to_string(::getgid()) + " 1";
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << uid;
      std::ofstream("/proc/self/gid_map") << gid;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
      ::_exit(77);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// On a full disk a file rewritten in place (here: hard-linked) ends whole or
// as it was, under both names, whether the space is reserved with
// posix_fallocate or, where a file system has none, by writing the growth
// first. What the child saw is left in files beside the mount.
TEST_F(output_file, an_in_place_rewrite_that_does_not_fit_leaves_the_file_as_it_was) {
  std::string old_bytes(25500, '\0');
  for (std::size_t i = 0; i < old_bytes.size(); ++i) old_bytes[i] = static_cast<char>('a' + i % 26);
  const std::string too_big(60000, 'N');
  const std::string fits(30000, 'F');
  const fs::path small = dir / "small";
  for (const bool reserve : {true, false}) {
    const int status = on_small_tmpfs(small, [&] {
      const fs::path a = small / "a.rtf";
      std::ofstream(a, std::ios::binary) << old_bytes;
      fs::create_hard_link(a, small / "b.rtf");
      std::ofstream(small / "filler", std::ios::binary) << std::string(1 << 16, 'z');  // fills the rest
      const int fd = ::open(a.c_str(), O_WRONLY);
      const int full = detail::rewrite_in_place(fd, too_big, reserve);
      std::ofstream(dir / "error") << std::strerror(full);
      fs::copy_file(a, dir / "after_full");
      fs::copy_file(small / "b.rtf", dir / "other_after_full");
      fs::remove(small / "filler");
      const int roomy = detail::rewrite_in_place(fd, fits, reserve);
      ::close(fd);
      fs::copy_file(small / "b.rtf", dir / "after_room");
      return roomy;
    });
    if (status == 77) GTEST_SKIP() << "no tmpfs could be mounted here (no privilege, no user namespaces)";
    EXPECT_EQ(status, 0) << "reserve " << reserve;
    EXPECT_EQ(read_file(dir / "error"), "No space left on device") << "reserve " << reserve;
    EXPECT_TRUE(read_file(dir / "after_full") == old_bytes) << "reserve " << reserve;
    EXPECT_TRUE(read_file(dir / "other_after_full") == old_bytes) << "reserve " << reserve;
    EXPECT_TRUE(read_file(dir / "after_room") == fits) << "reserve " << reserve;
    for (const char* name : {"error", "after_full", "other_after_full", "after_room"}) fs::remove(dir / name);
  }
}

// Through the whole path too: checked, then refused on the full disk.
TEST_F(output_file, a_hard_linked_output_on_a_full_disk_is_reported_and_kept) {
  const fs::path small = dir / "small";
  const int status = on_small_tmpfs(small, [&] {
    std::ofstream(small / "a.rtf") << std::string(25500, 'o');
    fs::create_hard_link(small / "a.rtf", small / "b.rtf");
    std::ofstream(small / "filler") << std::string(1 << 16, 'z');
    std::ofstream(dir / "error") << write(small / "a.rtf", std::string(60000, 'n'));
    fs::copy_file(small / "b.rtf", dir / "after");
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "no tmpfs could be mounted here (no privilege, no user namespaces)";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(dir / "error"), (small / "a.rtf").string() + ": cannot write: No space left on device");
  EXPECT_TRUE(read_file(dir / "after") == std::string(25500, 'o'));
}

TEST_F(output_file, a_staged_file_that_is_not_committed_leaves_nothing) {
  const fs::path target = file("out.rtf", "old");
  {
    auto staged = detail::staged_file::create("out.rtf", target.string());
    ASSERT_TRUE(staged);
    staged->append("new");
    EXPECT_TRUE(fs::exists(staged->temporary()));
    EXPECT_LT(fs::path(staged->temporary()).filename().string().size(), 24u) << "a short name beside the target";
  }
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(leftovers({"out.rtf"}), std::vector<std::string>{});
}

}  // namespace
