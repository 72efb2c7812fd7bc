#include "cli/read_input.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "text/utf.hpp"

namespace tintweave::cli {
namespace {

std::string at_byte(const std::string& name, const std::string& what, std::size_t offset) {
  return name + ": " + what + " at byte " + std::to_string(offset);
}

}  // namespace

std::variant<wide_string, input_error> decode_input(const std::string& name, std::string_view bytes) {
  wide_string text;
  std::size_t bom = 0;
  std::optional<decode_error> error;
  std::size_t unit_bytes = 1;
  if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
    bom = 2;
    unit_bytes = 2;
    error = decode_utf16(bytes.substr(2), bytes[0] == '\xFE', text);
  } else {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bom = 3;
    error = decode_utf8(bytes.substr(bom), text);
  }
  if (error) return input_error{at_byte(name, error->reason, bom + error->byte_offset)};

  const auto nul = text.find(u'\0');
  if (nul != wide_string::npos) {
    // Map the unit index back to a byte offset.
    std::size_t offset = bom + nul * unit_bytes;
    if (unit_bytes == 1) offset = bom + to_utf8(wide_view(text).substr(0, nul)).size();
    return input_error{at_byte(name, "NUL character", offset)};
  }
  return text;
}

std::variant<wide_string, input_error> read_input(const std::string& path) {
  std::string bytes;
  if (path == "-") {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);  // keep CR LF and UTF-16 bytes as they are
#endif
    char chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) bytes.append(chunk, n);
    if (std::ferror(stdin)) return input_error{"<stdin>: read error"};
    return decode_input("<stdin>", bytes);
  }
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return input_error{path + ": is a directory"};
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int err = errno;
    return input_error{path + ": cannot open: " + (err != 0 ? std::strerror(err) : "unreadable")};
  }
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return input_error{path + ": read error"};
  return decode_input(path, bytes);
}

}  // namespace tintweave::cli
