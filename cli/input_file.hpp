#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace tintweave::cli {

// Opens a file for reading in binary mode; the path is UTF-8 everywhere.
// Null with errno set when it cannot be opened.
std::FILE* open_for_reading(const std::string& path);

// The size of a regular file, so the text can be reserved once; 0 otherwise.
// Sets `is_directory` when the stream is a directory.
std::size_t regular_size(std::FILE* f, bool& is_directory);

// Standard input read as bytes, CR LF and UTF-16 kept as they are.
void read_standard_input_as_bytes();

}  // namespace tintweave::cli
