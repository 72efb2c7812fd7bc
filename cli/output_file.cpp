/*
 * Writes a file by way of a temporary beside it: open creates the temporary, which shows the place
 * is writable, then commit fills it with the whole content and renames it over the target. Until
 * then the target is untouched. While pending_ is set, the destructor removes the temporary.
 */
#include "cli/output_file.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tintweave::cli {
namespace {

std::filesystem::path to_path(const std::string& utf8) {
  // Through char8_t the bytes are read as UTF-8; a plain std::string would be taken in the native
  // narrow encoding, on Windows a code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

output_file::output_file(std::string path, std::filesystem::path target, std::filesystem::path temporary)
    : path_(std::move(path)), target_(std::move(target)), temporary_(std::move(temporary)) {}

output_file::output_file(output_file&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      pending_(other.pending_) {
  // Moving a bool leaves the source set, and its destructor would remove the temporary this object
  // now owns.
  other.pending_ = false;
}

output_file::~output_file() {
  if (!pending_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

std::optional<output_file> output_file::open(const std::string& path, std::string& error) {
  const std::filesystem::path target = to_path(path);
  std::error_code ec;
  // With ec a failed lookup yields false, so a target not there yet passes.
  if (std::filesystem::is_directory(target, ec)) {
    error = path + ": is a directory";
    return std::nullopt;
  }
  // A name of our own beside the target, so the rename stays on one file system.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path temporary = target;
  // Appended without a separator: out.png with stamp 123 gives out.png.tintweave-123.tmp.
  temporary += ".tintweave-" + std::to_string(stamp) + ".tmp";
  std::ofstream probe(temporary, std::ios::binary | std::ios::trunc);
  if (!probe) {
    error = path + ": cannot write: " + std::strerror(errno);
    return std::nullopt;
  }
  return output_file(path, target, std::move(temporary));
}

bool output_file::commit(std::string_view bytes, std::string& error) {
  {
    std::ofstream out(temporary_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      error = path_ + ": cannot write: " + std::strerror(errno);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary_, target_, ec);
  if (ec) {
    error = path_ + ": cannot replace: " + ec.message();
    return false;
  }
  // Cleared only after the rename; the failing returns above leave it to the destructor.
  pending_ = false;
  return true;
}

}  // namespace tintweave::cli
