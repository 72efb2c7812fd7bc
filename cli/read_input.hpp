#pragma once

#include <string>
#include <vector>

#include "cli/outcome.hpp"
#include "text/wide_buffer.hpp"

namespace tintweave::cli {

// Reads a file, or standard input for "-", decoding as it reads (see
// text_decoder): a bad byte ends the read at once, named by its offset, and
// an input too large for memory is refused in one line.
// With `as_read`, the bytes of a regular file are kept there too, in the
// pieces read, when they are the text's UTF-8 form as they stand (UTF-8
// with no mark); it is left empty otherwise.
outcome<wide_buffer> read_input(const std::string& path, std::vector<std::string>* as_read = nullptr);

}  // namespace tintweave::cli
