/*
 * Opens input files by wide path and reads their type and size from the stream.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "cli/input_file.hpp"
#include "text/utf.hpp"

namespace tintweave::cli {

std::FILE* open_for_reading(const std::string& path) {
  const wide_string wide = from_utf8(path);
  return _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
}

std::size_t regular_size(std::FILE* f, bool& is_directory) {
  struct _stat64 st;
  if (_fstat64(_fileno(f), &st) != 0) return 0;
  is_directory = (st.st_mode & S_IFMT) == S_IFDIR;
  return (st.st_mode & S_IFMT) == S_IFREG ? static_cast<std::size_t>(st.st_size) : 0;
}

// Text mode would turn CR LF into LF and end the input at Ctrl+Z.
void read_standard_input_as_bytes() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace tintweave::cli
