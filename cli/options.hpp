#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tintweave::cli {

enum class output_format { none, rtf, html, text, ansi };

struct options {
  std::optional<std::string> input;  // a path, "-" for standard input, or none for the sample
  std::optional<std::string> output;  // a path, or "-" for standard output
  output_format format = output_format::none;  // none: from the output's extension
  bool quiet = false;
  bool strict = false;
  bool dump_tree = false;
  bool preview = false;
  bool help = false;
  bool version = false;
};

// What the command line asked for, or the one-line reason it is not usable.
struct parsed_options {
  options value;
  std::string error;  // empty when the command line is usable
};

parsed_options parse_options(const std::vector<std::string>& args);

// The format written to `-o`: --format if given, else by the output's extension.
// none when neither decides (an error for the caller to report).
output_format resolve_format(const options& o);

extern const char* const usage_text;

}  // namespace tintweave::cli
