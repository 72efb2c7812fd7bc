#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cli/outcome.hpp"
#include "text/wide_buffer.hpp"

namespace tintweave::cli {

// The bytes of an input as they were read.
struct bytes_read {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Reads a file, or standard input for "-", decoding as it reads (see
// text_decoder): a bad byte ends the read at once, named by its offset, and
// an input too large for memory is refused in one line.
// With `as_read`, a regular file's bytes are kept there too, read into one
// buffer of its size, when they are the text's UTF-8 form as they stand
// (UTF-8 with no mark); it is left empty otherwise.
outcome<wide_buffer> read_input(const std::string& path, bytes_read* as_read = nullptr);

}  // namespace tintweave::cli
