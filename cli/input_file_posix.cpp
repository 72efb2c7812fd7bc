/*
 * Opens input files and reads type and size from the open stream, not from the path again.
 */
#include <sys/stat.h>

#include "cli/input_file.hpp"

namespace tintweave::cli {

std::FILE* open_for_reading(const std::string& path) {
  return std::fopen(path.c_str(), "rbe");  // e: close on exec
}

std::size_t regular_size(std::FILE* f, bool& is_directory) {
  struct stat st;
  // On failure is_directory keeps the value the caller gave it.
  if (fstat(fileno(f), &st) != 0) return 0;
  is_directory = (st.st_mode & S_IFMT) == S_IFDIR;
  return (st.st_mode & S_IFMT) == S_IFREG ? static_cast<std::size_t>(st.st_size) : 0;
}

void read_standard_input_as_bytes() {}  // it always is

}  // namespace tintweave::cli
