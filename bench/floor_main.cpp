// floor IN OUT: converts the markup file IN (UTF-8) to RTF in OUT with the
// floor converter: one read, one pass, one write.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "bench/floor.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: floor IN OUT\n", stderr);
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  struct stat status {};
  if (in < 0 || fstat(in, &status) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  const std::unique_ptr<char[]> bytes(new char[size]);
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = read(in, bytes.get() + done, size - done);
    if (got <= 0) {
      std::perror(argv[1]);
      return 2;
    }
    done += static_cast<std::size_t>(got);
  }
  close(in);
  std::string_view markup(bytes.get(), size);
  if (markup.starts_with("\xEF\xBB\xBF")) markup.remove_prefix(3);
  tintweave::bench::floor_rtf rtf = tintweave::bench::floor_convert(markup);

  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  iovec pieces[2] = {{rtf.head.data(), rtf.head.size()}, {rtf.body.get(), rtf.body_size}};
  const std::size_t total = rtf.head.size() + rtf.body_size;
  // One call; a short write (a full disk, a signal) is an error here.
  if (out < 0 || writev(out, pieces, 2) != static_cast<ssize_t>(total) || close(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
