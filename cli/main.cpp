#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "cli/options.hpp"
#include "cli/output_file.hpp"
#include "cli/read_input.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "tintweave/version.h"

#ifdef _WIN32
#include "text/utf.hpp"
#endif

namespace tintweave::cli {
namespace {

constexpr int exit_converted = 0;
constexpr int exit_not_full = 1;
constexpr int exit_usage = 2;

void print_error(const std::string& message) {
  std::fprintf(stderr, "tintweave: %s\n", message.c_str());
  std::fflush(stderr);
}

std::string render_as(output_format format, const richtext::document& doc) {
  switch (format) {
    case output_format::rtf:
      return richtext::write_rtf(doc);
    case output_format::html:
      return richtext::write_html(doc);
    case output_format::text:
      return richtext::write_text(doc);
    case output_format::ansi:
      return richtext::write_ansi(doc);
    case output_format::none:
      break;
  }
  return {};
}

int run(const std::vector<std::string>& args) {
  const parsed_options parsed = parse_options(args);
  if (!parsed.error.empty()) {
    print_error(parsed.error + " (see 'tintweave --help')");
    return exit_usage;
  }
  const options& o = parsed.value;
  if (o.help) {
    std::fputs(usage_text, stdout);
    return exit_converted;
  }
  if (o.version) {
    std::puts("tintweave " TINTWEAVE_VERSION_STRING);
    return exit_converted;
  }

  wide_string markup(sample_document);
  if (o.input) {
    auto input = read_input(*o.input);
    if (auto* error = std::get_if<input_error>(&input)) {
      print_error(error->message);
      return exit_usage;
    }
    markup = std::move(std::get<wide_string>(input));
  }

  // Claim the output file before printing anything, so a bad path fails cleanly.
  const bool to_stdout = o.output && *o.output == "-";
  std::string open_error;
  std::optional<output_file> file =
      o.output && !to_stdout ? output_file::open(*o.output, open_error) : std::nullopt;
  if (!open_error.empty()) {
    print_error(open_error);
    return exit_usage;
  }

  null_console quiet;
  console_writer& console = standard_console();
  console_writer& out = o.quiet ? static_cast<console_writer&>(quiet) : console;
  richtext::document doc;
  // --tree prints even with --quiet: the tree is neither report nor trace.
  const auto info = convert_markup(std::move(markup), doc, out, {o.dump_tree ? &console : nullptr});

  if (o.output) {
    const std::string bytes = render_as(resolve_format(o), doc);
    if (to_stdout) {
      console << bytes;
    } else if (std::string error; !file->commit(bytes, error)) {
      console.flush();
      print_error(error);
      return exit_usage;
    }
  }
  if (o.preview) console << richtext::write_ansi(doc);
  console.flush();
  return o.strict && !info.full ? exit_not_full : exit_converted;
}

// What cannot be foreseen (memory exhausted, no thread for the parser) ends
// the run with one line, like any other failure, rather than an abort.
int run_guarded(const std::vector<std::string>& args) {
  try {
    return run(args);
  } catch (const std::exception& error) {
    standard_console().flush();
    print_error(error.what());
  }
  return exit_usage;
}

}  // namespace
}  // namespace tintweave::cli

#ifdef _WIN32
// Wide entry, so file names outside the ANSI code page arrive intact.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(tintweave::to_utf8(reinterpret_cast<const char16_t*>(argv[i])));
  }
  return tintweave::cli::run_guarded(args);
}
#else
int main(int argc, char** argv) {
  return tintweave::cli::run_guarded(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
