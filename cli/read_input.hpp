#pragma once

#include <string>
#include <variant>

#include "text/wide_string.hpp"

namespace tintweave::cli {

// Why an input could not be used: one line for stderr, without the program name.
struct input_error {
  std::string message;
};

// Decodes raw bytes: a UTF-16 BOM (LE or BE) selects UTF-16, anything else is
// UTF-8 (its BOM dropped). Invalid text and NUL characters (which the edit box
// can never hold) are errors naming the byte offset. `name` labels messages.
std::variant<wide_string, input_error> decode_input(const std::string& name, std::string_view bytes);

// Reads and decodes a file, or standard input for "-".
std::variant<wide_string, input_error> read_input(const std::string& path);

}  // namespace tintweave::cli
