#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tintweave::cli {

// Writes a file all at once or not at all: the bytes go to a temporary
// sibling that is renamed over the target on commit, so readers never see
// half a file and a failed run leaves none. The temporary is created when
// the object is opened, so an unwritable path fails before any other output.
class output_file {
 public:
  // Nothing when the temporary cannot be created; `error` says why.
  static std::optional<output_file> open(const std::string& path, std::string& error);

  output_file(output_file&& other) noexcept;
  output_file& operator=(output_file&&) = delete;
  ~output_file();  // removes the temporary unless committed

  // Writes `bytes` and renames; false with `error` set on failure.
  bool commit(std::string_view bytes, std::string& error);

 private:
  output_file(std::string path, std::filesystem::path target, std::filesystem::path temporary);

  std::string path_;  // as the user wrote it, for messages
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool pending_ = true;
};

}  // namespace tintweave::cli
