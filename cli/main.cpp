#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/options.hpp"
#include "cli/output_file.hpp"
#include "cli/read_input.hpp"
#include "cli/shown_name.hpp"
#include "cli/standard_error.hpp"
#include "cli/standard_streams.hpp"
#include "clipboard/system_clipboard.hpp"
#include "console/buffered_console.hpp"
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
#include <fcntl.h>
#include <io.h>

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

// What a document's run says on standard error, kept for its turn: each
// message (one line) or block of diagnostics, in order.
struct said {
  bool message;  // a message for print_error; else diagnostics as they are
  std::string text;
};

// Where one document's run prints: its report, trace, tree and preview on
// `console`; its messages and diagnostics on standard error, or, while
// other documents are converted beside it, kept in `errors` until its
// turn. `header` is printed on `console` before the first of it.
struct file_streams {
  console_writer& console;
  std::vector<said>* errors = nullptr;
  std::function<void(console_writer&)> header = {};
  bool alone = true;  // the run's one document: a failed write to standard output is its to report
};

void say_error(const file_streams& to, const std::string& message) {
  if (to.errors == nullptr) return print_error(message);
  to.errors->push_back({true, message});
}

void say_diagnostics(const file_streams& to, std::string_view text) {
  if (to.errors == nullptr) return write_standard_error(text);
  to.errors->push_back({false, std::string(text)});
}

// The input as diagnostics and the run table name it.
std::string input_name(const options& o) {
  if (o.inputs.empty()) return "<sample>";
  return o.inputs[0] == "-" ? "<stdin>" : o.inputs[0];
}

// The document's title: the input file's name without its folder and
// extension, as messages show it; the program's name for the built-in sample
// and for standard input, which have no name.
std::string stem_of(const std::string& path) {
  const std::u8string stem = std::filesystem::path(std::u8string(path.begin(), path.end())).stem().u8string();
  return std::string(stem.begin(), stem.end());
}

std::string title_of(const options& o) {
  if (o.inputs.empty() || o.inputs[0] == "-") return "Tintweave";
  const std::string stem = stem_of(o.inputs[0]);
  return stem.empty() ? "Tintweave" : shown_name(stem);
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
int finish(console_writer& console, int status, bool say = true) {
  console.flush();
  if (const std::error_code error = console.write_error()) {
    if (say && !is_broken_pipe(error)) print_error("standard output: " + error.message());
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

// Converts the one document of `o` (inputs[0], or the sample), printing
// and writing as the run of that file alone would. Its exit status.
int convert_one(const options& o, const file_streams& to) {
  console_writer& console = to.console;
  const bool to_stdout = document_to_standard_output(o);
  const bool reporting = !o.quiet && !to_stdout;
  wide_buffer markup(sample_document);
  // With a report, the bytes read too: its input line is written from them.
  bytes_read markup_utf8;
  if (!o.inputs.empty()) {
    auto input = read_input(o.inputs[0], reporting ? &markup_utf8 : nullptr);
    if (!input) {
      say_error(to, input.error());
      return exit_failed;
    }
    markup = std::move(*input);
  }

  // Check the output file before printing anything, so a bad path fails
  // cleanly; it is written only after the conversion, and never over the
  // markup it is made from.
  std::optional<output_target> target;
  if (o.output && !to_stdout) {
    auto checked = output_target::check(*o.output);
    if (!checked) {
      say_error(to, checked.error());
      return exit_failed;
    }
    target = std::move(*checked);
    if (const auto written = target->identity();
        !o.inputs.empty() && written && written == identify_input(o.inputs[0])) {
      say_error(to, "the output file '" + shown_name(*o.output) + "' is the input file" +
                        (o.inputs[0] == "-" ? std::string(" (standard input)") : " '" + shown_name(o.inputs[0]) + "'") +
                        ": write the document elsewhere");
      return exit_failed;
    }
  }
  if (to.header) to.header(console);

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
        say_error(to, written.error());
        return exit_failed;
      }
    }
  }
  if (o.copy) {
    if (std::string error; !clipboard::put_on_clipboard(clipboard::make_rich_copy(doc), error)) {
      console.flush();
      say_error(to, error);
      return exit_failed;
    }
  }
  if (o.preview) console << preview_of(doc);
  const int status =
      finish(console, o.strict && (!info.full || !found.lint_notes.empty()) ? exit_not_full : exit_converted, to.alone);

  // After the conversion's output: the lint notes and the warning with its
  // notes, in position order; -w leaves the lint notes alone.
  const auto& shown = o.no_warnings ? found.lint_notes : found.diagnostics;
  if (!shown.empty()) {
    say_diagnostics(
        to, diagnose::format_diagnostics(markup, shown, shown_name(input_name(o)), standard_error_takes_colour()));
  }
  return status;
}

// The names that --files-from reads, one a line or each ended by NUL; an
// empty name is none. The names, or why they could not be read.
outcome<std::vector<std::string>> names_from(const std::string& list, bool null_separated) {
  std::string bytes;
  if (list == "-") {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);  // a NUL list may hold any byte, Ctrl+Z too
#endif
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) bytes.append(buffer, n);
    if (std::ferror(stdin)) return failure{"standard input: cannot read the names of --files-from"};
  } else {
    std::ifstream in(std::filesystem::path(std::u8string(list.begin(), list.end())), std::ios::binary);
    if (!in) return failure{shown_name(list) + ": cannot read the names of --files-from"};
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return failure{shown_name(list) + ": cannot read the names of --files-from"};
  }
  std::vector<std::string> names;
  const char end = null_separated ? '\0' : '\n';
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t stop = bytes.find(end, at);
    if (stop == std::string::npos) stop = bytes.size();
    std::string name = bytes.substr(at, stop - at);
#ifdef _WIN32
    if (!null_separated && name.ends_with('\r')) name.pop_back();  // a list written with CR LF
#endif
    if (!name.empty()) names.push_back(std::move(name));
    at = stop + 1;
  }
  return names;
}

// Where -O writes each input's document, or why the batch cannot run: two
// inputs that would write one file, or a document that would replace an
// input. Nothing is written before this has passed.
outcome<std::vector<std::string>> outputs_under(const options& o, const std::vector<std::string>& inputs) {
  const std::string& dir = *o.output_dir;
  // One line for the folder, not one for each document.
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::path(std::u8string(dir.begin(), dir.end())), error)) {
    return failure{shown_name(dir) + ": " + (error ? error.message() : "not a folder") +
                   " (-O writes into a folder that exists)"};
  }
  const std::string folder = dir.ends_with('/')
#ifdef _WIN32
                                     || dir.ends_with('\\') || dir.ends_with(':')
#endif
                                 ? dir
                                 : dir + "/";
  std::vector<std::string> outputs;
  outputs.reserve(inputs.size());
  // By name, folded where the file system folds it.
  std::unordered_map<std::string, std::size_t> taken;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string stem = stem_of(inputs[i]);
    if (stem.empty() || stem == "." || stem == "..") {
      return failure{"'" + shown_name(inputs[i]) + "' has no name to write under -O"};
    }
    outputs.push_back(folder + stem + std::string(extension_of(resolve_format(o))));
    std::string key = outputs.back();
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
#endif
    if (const auto [at, fresh] = taken.emplace(key, i); !fresh) {
      return failure{"'" + shown_name(inputs[at->second]) + "' and '" + shown_name(inputs[i]) + "' would both write '" +
                     shown_name(outputs.back()) + "'"};
    }
  }
  // By identity, so a long list is checked in one pass.
  struct identity_hash {
    std::size_t operator()(const file_identity& id) const {
      return std::hash<std::uint64_t>()(id.file * 0x9E3779B97F4A7C15u ^ id.device);
    }
  };
  std::unordered_map<file_identity, std::size_t, identity_hash> read;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (const auto id = identify_input(inputs[i])) read.emplace(*id, i);
  }
  for (const std::string& output : outputs) {
    const auto id = identify_input(output);
    if (!id) continue;
    if (const auto same = read.find(*id); same != read.end()) {
      return failure{"the output file '" + shown_name(output) + "' is the input file '" +
                     shown_name(inputs[same->second]) + "': write the documents elsewhere"};
    }
  }
  return outputs;
}

// A document's run in a batch, with its output kept until its turn.
struct converted {
  std::string printed;  // standard output, the header first
  std::vector<said> errors;
  int status = exit_converted;
  bool ready = false;
};

// Converts each input as if alone, `jobs` at once, and prints what each
// prints in the inputs' order, each after its header. The worst status.
int convert_all(const options& o, const std::vector<std::string>& inputs) {
  std::vector<std::string> outputs;
  if (o.output_dir) {
    auto named = outputs_under(o, inputs);
    if (!named) {
      print_error(named.error());
      return exit_failed;
    }
    outputs = std::move(*named);
  }
  const auto options_of = [&](std::size_t i) {
    options one = o;
    one.inputs = {inputs[i]};
    if (o.output_dir) {
      one.output = outputs[i];
      one.format = resolve_format(o);
      one.output_dir.reset();
    }
    return one;
  };
  // Every document gets its header when it prints anything; separated from
  // what came before by an empty line, as head and tail print theirs.
  const bool prints = !o.quiet || o.dump_tree || o.preview;
  const bool several = inputs.size() > 1;
  const auto header_of = [&](std::size_t i) {
    return "==> " + shown_name(inputs[i] == "-" ? "<stdin>" : inputs[i]) + " <==\n";
  };
  bool printed_before = false;
  console_writer& console = standard_console();

  // A failure that no input causes (memory) ends that document alone.
  const auto guarded = [&](std::size_t i, const file_streams& to) {
    try {
      return convert_one(options_of(i), to);
    } catch (const std::bad_alloc&) {
      to.console.flush();
      say_error(to, shown_name(inputs[i]) + ": out of memory");
    } catch (const std::exception& error) {
      to.console.flush();
      say_error(to, shown_name(inputs[i]) + ": " + error.what());
    }
    return exit_failed;
  };

  unsigned jobs = o.jobs != 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
  jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, inputs.size()));
  int worst = exit_converted;
  if (jobs <= 1) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      file_streams to{console};
      to.alone = !several;
      if (several && prints) {
        to.header = [&, i](console_writer& c) {
          c << (printed_before ? "\n" : "") << header_of(i);
          printed_before = true;
        };
      }
      worst = std::max(worst, guarded(i, to));
    }
    return several ? finish(console, worst) : worst;
  }

  // Each worker takes the next input; a document waits, printed whole, until
  // those before it have printed. Few run ahead, so few are held at once.
  std::vector<converted> results(inputs.size());
  std::mutex lock;
  std::condition_variable changed;
  std::size_t next = 0, printed = 0;
  const std::size_t ahead = 2 * static_cast<std::size_t>(jobs);
  const bool show_controls = !console.wide_is_utf8();
  const auto work = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock held(lock);
        changed.wait(held, [&] { return next >= inputs.size() || next < printed + ahead; });
        if (next >= inputs.size()) return;
        i = next++;
      }
      converted result;
      tintweave::detail::gathering_console gathered(show_controls);
      file_streams to{gathered, &result.errors};
      to.alone = false;
      if (prints) to.header = [&](console_writer& c) { c << header_of(i); };
      result.status = guarded(i, to);
      gathered.flush();
      result.printed = std::move(gathered.text);
      result.ready = true;
      {
        const std::lock_guard held(lock);
        results[i] = std::move(result);
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  try {
    for (unsigned k = 0; k < jobs; ++k) workers.emplace_back(work);
  } catch (const std::system_error&) {
    if (workers.empty()) throw;  // nothing printed yet: the run's one line
    // Fewer threads than asked: those that started do the work.
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    converted result;
    {
      std::unique_lock held(lock);
      changed.wait(held, [&] { return results[i].ready; });
      result = std::move(results[i]);
      results[i] = {};
    }
    if (!result.printed.empty()) {
      if (printed_before) console << "\n";
      console << result.printed;
      printed_before = true;
    }
    console.flush();
    for (const said& e : result.errors) e.message ? print_error(e.text) : write_standard_error(e.text);
    worst = std::max(worst, result.status);
    {
      const std::lock_guard held(lock);
      ++printed;
    }
    changed.notify_all();
  }
  for (std::thread& worker : workers) worker.join();
  return finish(console, worst);
}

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
  std::vector<std::string> inputs = o.inputs;
  if (o.files_from) {
    auto listed = names_from(*o.files_from, o.null_separated);
    if (!listed) {
      print_error(listed.error());
      return exit_failed;
    }
    inputs.insert(inputs.end(), listed->begin(), listed->end());
    if (std::string conflict = batch_conflict(o, inputs.size()); !conflict.empty()) {
      print_error(conflict + " (see 'tintweave --help')");
      return exit_failed;
    }
    for (const std::string& input : *listed) {
      if (input == "-" && (o.output_dir || *o.files_from == "-")) {
        print_error("--files-from names standard input ('-'), which cannot be read as markup here");
        return exit_failed;
      }
    }
    if (inputs.empty()) return exit_converted;  // an empty list: nothing to do, as xargs -r
  }
  // A filter's convention: without FILE, standard input, unless a person at
  // a terminal typed the bare command and would otherwise wait on it.
  if (inputs.empty() && !o.sample && !standard_input_is_terminal()) {
    if (o.output_dir) {
      print_error("-O writes each FILE's document under its name: give the FILEs (see 'tintweave --help')");
      return exit_failed;
    }
    inputs.push_back("-");
  }
  if (inputs.size() > 1 || o.output_dir) return convert_all(o, inputs);
  o.inputs = inputs;
  return convert_one(o, file_streams{console});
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

// What cannot be foreseen (memory exhausted on any thread, a batch's worker
// that cannot start) ends the run with one line, like any other failure,
// not an abort.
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
