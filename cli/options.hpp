#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/outcome.hpp"

namespace tintweave::cli {

enum class output_format { none, rtf, html, text, ansi, json };

struct options {
  std::vector<std::string> inputs;             // paths, "-" for standard input; none: see run
  std::optional<std::string> output;           // a path, or "-" for standard output
  std::optional<std::string> output_dir;       // -O: each document under its input's name there
  std::optional<std::string> files_from;       // more inputs, named in this file ("-": standard input)
  bool null_separated = false;                 // --files-from's names end with NUL, not a line break
  unsigned jobs = 0;                           // conversions at once; 0: one per processor
  output_format format = output_format::none;  // none: from the output's extension
  bool sample = false;                         // the built-in sample, whatever standard input is
  bool quiet = false;
  bool strict = false;
  bool dump_tree = false;
  bool preview = false;
  bool fragment = false;     // HTML output without the page around it
  bool no_warnings = false;  // no warning on standard error for a text not matched in full
  bool lint = false;         // notes on standard error for what is accepted but likely not meant
  bool copy = false;         // also put the rendered text on the system clipboard
  bool help = false;
  bool version = false;
};

// One row per option: the table that parse_options reads and --help prints.
struct option_row {
  char short_name;              // '\0' when the option has only a long name
  std::string_view long_name;   // without the leading "--"
  std::string_view value_name;  // empty for a flag; else the value's name in --help
  std::string_view help;        // --help's description; "\n" starts a continuation line
  // Stores the option in `o`; a non-empty result is the reason the value is refused.
  std::string (*apply)(options& o, std::string_view value);
};

extern const std::vector<option_row> option_table;

// Reads the command line as the usual tools do: `--name=value`, `--name value`,
// `-x value`, `-xvalue`, bundled flags (`-qo out.rtf`), `--` ends the options,
// and `-` is an operand (standard input). A value is never empty. A format
// without an output means standard output.
outcome<options> parse_options(const std::vector<std::string>& args);

// Whether the document goes to standard output, which then carries it alone.
inline bool document_to_standard_output(const options& o) { return o.output && *o.output == "-"; }

// The format written to `-o`: --format if given, else by the output's
// extension; RTF for standard output and for -O. none when nothing decides.
output_format resolve_format(const options& o);

// The extension that -O gives a document of `format`, with its dot.
std::string_view extension_of(output_format format);

// Why `o` cannot convert `files` documents in one run, or "": several
// documents cannot share -o, standard output or the clipboard, and -O
// needs a name for each.
std::string batch_conflict(const options& o, std::size_t files);

// --help's whole text, built from option_table.
const std::string& usage_text();

}  // namespace tintweave::cli
