#include <cstdio>
#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <new>
#include <string>
#include <vector>

#include "cli/options.hpp"
#include "cli/output_file.hpp"
#include "cli/read_input.hpp"
#include "cli/shown_name.hpp"
#include "cli/standard_error.hpp"
#include "cli/standard_streams.hpp"
#include "clipboard/system_clipboard.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "diagnose/diagnose_markup.hpp"
#include "diagnose/run_table.hpp"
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
constexpr int exit_failed = 2;

void print_error(const std::string& message) {
  std::fprintf(stderr, "tintweave: %s\n", message.c_str());
  std::fflush(stderr);
}

// The input as diagnostics and the run table name it.
std::string input_name(const options& o) {
  if (!o.input) return "<sample>";
  return *o.input == "-" ? "<stdin>" : *o.input;
}

// The document's title: the input file's name without its folder and
// extension, as messages show it; the program's name for the built-in sample
// and for standard input, which have no name.
std::string title_of(const options& o) {
  if (!o.input || *o.input == "-") return "Tintweave";
  const std::u8string stem = std::filesystem::path(std::u8string(o.input->begin(), o.input->end())).stem().u8string();
  return stem.empty() ? "Tintweave" : shown_name(std::string(stem.begin(), stem.end()));
}

// The output file's bytes, handed to `sink`: the RTF, which may be several
// times the input's size, in pieces as it is written; the others whole.
void render_as(const options& o, const richtext::document& doc, const diagnose::run_table& table,
               const byte_sink& sink) {
  switch (resolve_format(o)) {
    case output_format::json:
      return sink(diagnose::write_run_table(table));
    case output_format::rtf:
      return richtext::write_rtf(doc, {.title = title_of(o)}, sink);
    case output_format::html:
      return sink(richtext::write_html(doc, {.title = title_of(o), .fragment = o.fragment}));
    case output_format::text:
      return sink(richtext::write_text(doc));
    case output_format::ansi:
      return sink(richtext::write_ansi(doc));
    case output_format::none:
      break;
  }
}

// --preview's text: the terminal rendering, ending with a line break so that
// the prompt that follows starts a line of its own, but with no blank line
// after a text that ends with one.
std::string preview_of(const richtext::document& doc) {
  constexpr std::string_view break_then_reset = "\n\x1b[0m";
  std::string shown = richtext::write_ansi(doc);
  if (shown.ends_with(break_then_reset)) shown.erase(shown.size() - break_then_reset.size(), 1);
  return shown += '\n';
}

// Flushes standard output and turns a failed write into the run's failure:
// one line, except for a closed pipe, which filters leave silently.
int finish(console_writer& console, int status) {
  console.flush();
  if (const std::error_code error = console.write_error()) {
    if (!is_broken_pipe(error)) print_error("standard output: " + error.message());
    return exit_failed;
  }
  return status;
}

// As GNU tools print theirs: the version, then the copyright and the licence.
constexpr std::string_view version_text = "tintweave " TINTWEAVE_VERSION_STRING "\n" TINTWEAVE_COPYRIGHT
                                          "\n"
                                          "Licence: " TINTWEAVE_LICENCE
                                          " <https://opensource.org/license/mit>\n"
                                          "This is free software: you are free to change and redistribute it.\n"
                                          "There is NO WARRANTY, to the extent permitted by law.\n";

int run(const std::vector<std::string>& args) {
  const auto parsed = parse_options(args);
  if (!parsed) {
    print_error(parsed.error() + " (see 'tintweave --help')");
    return exit_failed;
  }
  options o = *parsed;
  console_writer& console = standard_console();
  if (o.help) return finish(console << usage_text(), exit_converted);
  if (o.version) return finish(console << version_text, exit_converted);
  // A filter's convention: without FILE, standard input, unless a person at
  // a terminal typed the bare command and would otherwise wait on it.
  if (!o.input && !o.sample && !standard_input_is_terminal()) o.input = "-";

  const bool to_stdout = document_to_standard_output(o);
  const bool reporting = !o.quiet && !to_stdout;
  wide_buffer markup(sample_document);
  // With a report, the bytes read too: its input line is written from them.
  bytes_read markup_utf8;
  if (o.input) {
    auto input = read_input(*o.input, reporting ? &markup_utf8 : nullptr);
    if (!input) {
      print_error(input.error());
      return exit_failed;
    }
    markup = std::move(*input);
  }

  // Check the output file before printing anything, so a bad path fails
  // cleanly; it is written only after the conversion.
  std::optional<output_target> target;
  if (o.output && !to_stdout) {
    auto checked = output_target::check(*o.output);
    if (!checked) {
      print_error(checked.error());
      return exit_failed;
    }
    target = std::move(*checked);
  }

  null_console quiet;
  // The document on standard output stands alone there, as a filter's does.
  console_writer& out = reporting ? console : static_cast<console_writer&>(quiet);
  richtext::document doc;
  // The text is at most the markup's, so it never regrows, which would hold
  // it twice for a moment; room it does not fill is never touched.
  doc.reserve(markup.size());
  const bool json = o.output && resolve_format(o) == output_format::json;
  // Where each inserted text landed matters to the run table only.
  diagnose::run_recorder recorder(doc);
  rich_edit& target_document = json ? static_cast<rich_edit&>(recorder) : doc;
  // --tree prints even with --quiet: the tree is neither report nor trace.
  // The bytes go once the input line is written, before the tree is grown.
  const bool input_line_written = write_input_line(out, markup_utf8.view());
  markup_utf8 = {};
  const auto info =
      convert_markup(markup, target_document, out,
                     {.tree_out = o.dump_tree ? &console : nullptr, .input_line_written = input_line_written});
  diagnose::diagnosis found;
  if ((!info.full && !o.no_warnings) || o.lint || json) {
    found = diagnose::diagnose_markup(markup, info, {.lint = o.lint, .text_sources = json});
  }
  // Only the run table and the diagnostics quote the markup; without them it
  // is freed before the output is written.
  if (!json && found.diagnostics.empty()) markup.clear();

  if (o.output) {
    const diagnose::run_table table{input_name(o),     markup, info, &doc, &recorder.runs(), &found.text_sources,
                                    &found.diagnostics};
    const auto produce = [&](const byte_sink& sink) { render_as(o, doc, table, sink); };
    if (to_stdout) {
      produce([&console](std::string_view piece) { console << piece; });
    } else {
      console.flush();  // the file may be standard output itself (/dev/stdout)
      // A fragment has no <head> to name its character set, and a word
      // processor opening the file would read its UTF-8 as Latin-1: the file
      // starts with UTF-8's byte order mark, which browsers and word
      // processors take for UTF-8 before anything else and an HTML5 parser
      // drops. Standard output, where a fragment goes into a page or onto a
      // clipboard, gets none.
      const bool marked = o.fragment && resolve_format(o) == output_format::html;
      const auto file_bytes = [&](const byte_sink& sink) {
        if (marked) sink("\xEF\xBB\xBF");
        produce(sink);
      };
      if (const done written = target->write(file_bytes); !written) {
        print_error(written.error());
        return exit_failed;
      }
    }
  }
  if (o.copy) {
    if (std::string error; !clipboard::put_on_clipboard(clipboard::make_rich_copy(doc), error)) {
      console.flush();
      print_error(error);
      return exit_failed;
    }
  }
  if (o.preview) console << preview_of(doc);
  const int status =
      finish(console, o.strict && (!info.full || !found.lint_notes.empty()) ? exit_not_full : exit_converted);

  // After the conversion's output: the lint notes and the warning with its
  // notes, in position order; -w leaves the lint notes alone.
  const auto& shown = o.no_warnings ? found.lint_notes : found.diagnostics;
  if (!shown.empty()) {
    write_standard_error(
        diagnose::format_diagnostics(markup, shown, shown_name(input_name(o)), standard_error_takes_colour()));
  }
  return status;
}

// The record and the tree are held in blocks of 1 MiB, each given back as
// soon as it is used up, so that the next stage grows into the room. glibc
// maps such a block apart, and unmaps it when freed, only above a threshold
// that it raises to the size of every mapped block freed: after the first,
// the rest would come from the heap, which keeps the room freed in its
// middle. Setting the threshold (to its usual start) keeps it where it is.
void keep_large_blocks_apart() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// What cannot be foreseen (memory exhausted on any thread, no thread for the
// parser) ends the run with one line, like any other failure, not an abort.
int run_guarded(const std::vector<std::string>& args) {
  try {
    keep_large_blocks_apart();
    prepare_signals();
    guard_standard_streams();
    return run(args);
  } catch (const std::bad_alloc&) {
    standard_console().flush();
    print_error("out of memory");
  } catch (const std::exception& error) {
    standard_console().flush();
    print_error(error.what());
  }
  return exit_failed;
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
int main(int argc, char** argv) { return tintweave::cli::run_guarded(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
