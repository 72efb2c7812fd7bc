#include "cli/read_input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "cli/input_file.hpp"
#include "cli/shown_name.hpp"
#include "text/utf.hpp"

namespace tintweave::cli {
namespace {

constexpr std::size_t chunk_size = 1 << 16;  // the pieces read

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

outcome<wide_buffer> decode_stream(const std::string& shown, std::FILE* in, bytes_read* as_read) {
  bool is_directory = false;
  const std::size_t size = regular_size(in, is_directory);
  if (is_directory) return failure{shown + ": is a directory"};
  std::size_t read_so_far = 0;
  try {
    wide_buffer text;
    // Never more units than bytes (a UTF-16 input needs half). Without room
    // for all of it the text grows as it is read, so that a bad byte near the
    // start is still reported as such. Room left over (text beyond ASCII
    // takes fewer units than bytes) is never touched, so it costs no memory,
    // and the text is not copied to trim it; nor is the room zeroed first.
    bool reserved = false;
    try {
      text.reserve(size);
      reserved = size > 0;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // The bytes are kept only beside a text whose room is there whole (a
    // text growing beside them would hold both and its old room for a
    // moment, more than all that follows), and in one buffer of the file's
    // size, read into, which goes back to the system whole when it is freed
    // (pieces of it would stay with the heap). Bytes past that size (a file
    // that grew as it was read) go through the piece, and nothing is kept.
    std::unique_ptr<char[]> kept;
    std::size_t kept_size = 0;
    if (as_read && reserved) {
      try {
        kept.reset(new char[size]);  // left unzeroed: read into
      } catch (const std::bad_alloc&) {
        // Then the input line is made from the text, as from a pipe.
      }
    }
    text_decoder decoder(text);
    // Off the stack, which may be small, and not zeroed: 64 K instructions of a
    // tiny document's run went to that.
    const auto chunk = std::make_unique_for_overwrite<char[]>(chunk_size);
    for (;;) {
      const bool into_kept = kept && kept_size < size;
      char* const into = into_kept ? kept.get() + kept_size : chunk.get();
      const std::size_t n = std::fread(into, 1, into_kept ? std::min(chunk_size, size - kept_size) : chunk_size, in);
      if (n == 0) break;
      read_so_far += n;
      if (into_kept) {
        kept_size += n;
      } else {
        kept.reset();
      }
      if (auto error = decoder.feed(std::string_view(into, n))) {
        return failure{shown + ": " + error->reason + " at byte " + std::to_string(error->byte_offset)};
      }
    }
    if (std::ferror(in)) {
      const int err = errno;
      return failure{shown + ": read error: " + (err != 0 ? std::strerror(err) : "unknown")};
    }
    if (auto error = decoder.finish()) {
      return failure{shown + ": " + error->reason + " at byte " + std::to_string(error->byte_offset)};
    }
    if (kept && decoder.is_utf8_without_mark()) *as_read = {std::move(kept), kept_size};
    return text;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return failure{shown + ": too large: out of memory after " + std::to_string(read_so_far) + " bytes"};
}

}  // namespace

outcome<wide_buffer> read_input(const std::string& path, bytes_read* as_read) {
  if (path == "-") {
    read_standard_input_as_bytes();
    errno = 0;
    return decode_stream("<stdin>", stdin, as_read);
  }
  const std::string shown = shown_name(path);
  errno = 0;
  const file_handle file(open_for_reading(path));
  if (!file) {
    const int err = errno;
    return failure{shown + ": cannot open: " + (err != 0 ? std::strerror(err) : "unreadable")};
  }
  return decode_stream(shown, file.get(), as_read);
}

}  // namespace tintweave::cli
