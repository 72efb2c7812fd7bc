#pragma once

#include <string>

#include "cli/outcome.hpp"
#include "text/wide_buffer.hpp"

namespace tintweave::cli {

// Reads a file, or standard input for "-", decoding as it reads (see
// text_decoder): a bad byte ends the read at once, named by its offset, and
// an input too large for memory is refused in one line.
outcome<wide_buffer> read_input(const std::string& path);

}  // namespace tintweave::cli
