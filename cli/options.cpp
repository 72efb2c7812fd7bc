/*
 * Turns the argument list into an options value, or into a failure with one message, and builds
 * the help text from the same table. Parsing has two phases: a loop finds each option's row and
 * lets the row's function store the value, then checks compare the options with one another, which
 * must wait because they may come in any order. The rows' functions and batch_conflict report
 * trouble as a non-empty string, which parse_options wraps in a failure. A format implied by the
 * output's name is not stored: resolve_format works it out on each call.
 */
#include "cli/options.hpp"

#include <algorithm>
#include <filesystem>

#include "cli/shown_name.hpp"

namespace tintweave::cli {
namespace {

// Changes only the bytes A to Z, so the result does not depend on the locale and the other bytes
// of a UTF-8 name pass through.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

// In any case, as extensions are.
std::optional<output_format> format_named(std::string_view name) {
  const std::string lower = ascii_lower(name);
  if (lower == "rtf") return output_format::rtf;
  if (lower == "html") return output_format::html;
  if (lower == "text" || lower == "txt") return output_format::text;
  if (lower == "ansi") return output_format::ansi;
  if (lower == "json") return output_format::json;
  return std::nullopt;
}

std::string lower_extension(const std::string& path) {
  // Going through char8_t makes the path read as UTF-8 on Windows too, where a plain char string
  // would be taken in the system code page. extension() keeps the dot and only the last part:
  // "a.tar.HTML" ends as ".html", while a file named just ".html" has no extension and gives "".
  const std::u8string ext = std::filesystem::path(std::u8string(path.begin(), path.end())).extension().u8string();
  return ascii_lower(std::string(ext.begin(), ext.end()));
}

// A flag's row: sets one member.
template <bool options::*member>
std::string set_flag(options& o, std::string_view) {
  // The member is a template argument, so each flag gets a plain function that fits
  // option_row::apply. The value can be ignored because parse_options refuses one for a flag.
  o.*member = true;
  return {};
}

// Accepts any path; whether its extension names a format is checked at the end of parse_options,
// since -f may still follow. A repeated -o replaces the earlier one.
std::string set_output(options& o, std::string_view value) {
  o.output = std::string(value);
  return {};
}

std::string set_output_dir(options& o, std::string_view value) {
  o.output_dir = std::string(value);
  return {};
}

// Keeps only the list's name and opens nothing, so parse_options cannot count the files named in
// it.
std::string set_files_from(options& o, std::string_view value) {
  o.files_from = std::string(value);
  return {};
}

std::string set_jobs(options& o, std::string_view value) {
  unsigned jobs = 0;
  for (char c : value) {
    // Testing jobs before adding a digit keeps it from overflowing: for "123456" it is 12345 when
    // the 6 arrives, and the value is refused there.
    if (c < '0' || c > '9' || jobs > 9999)
      return "option '-j' takes a number from 1 to 9999, not '" + shown_name(value) + "'";
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  // Catches what the loop lets through: "12345" runs out of digits before the test above sees it,
  // and 0 is kept for "one per processor", the default.
  if (jobs == 0 || jobs > 9999) return "option '-j' takes a number from 1 to 9999, not '" + shown_name(value) + "'";
  o.jobs = jobs;
  return {};
}

// Serves both -f and -t, so the last one given wins. format_named never yields none, which
// therefore still means that no format was asked for.
std::string set_format(options& o, std::string_view value) {
  const auto format = format_named(value);
  if (!format) return "unknown format '" + shown_name(value) + "': use rtf, html, text, ansi or json";
  o.format = *format;
  return {};
}

// Matches whole names only, so "--out" is not taken for "--output". The pointer leads into
// option_table, which is const and does not move its rows.
const option_row* find_long(std::string_view name) {
  for (const option_row& s : option_table) {
    if (s.long_name == name) return &s;
  }
  return nullptr;
}

const option_row* find_short(char name) {
  for (const option_row& s : option_table) {
    // Rows without a short name hold '\0'; without the first test, a NUL byte in an argument would
    // match one of them.
    if (s.short_name != '\0' && s.short_name == name) return &s;
  }
  return nullptr;
}

// How an option is named in messages: the spelling the user wrote.
std::string spelled(const option_row& s, bool as_short) {
  return as_short ? std::string{'-', s.short_name} : "--" + std::string(s.long_name);
}

}  // namespace

// The extern declaration in the header gives this const external linkage. Rows appear in --help in
// this order, and a non-empty value name is what makes the parser demand a value. The '0' of
// "null" is the digit, typed as -0, not the '\0' of a missing short name.
const std::vector<option_row> option_table = {
    {'o', "output", "P",
     "also write the rendered rich text to P; the format follows\n"
     "the extension: .rtf .html .htm .txt .json; '-' is standard\n"
     "output, which then carries the document alone (RTF unless\n"
     "-f says; no report, no trace)",
     set_output},
    {'f', "format", "F",
     "rtf | html | text | ansi | json, in any case (overrides\n"
     "the extension; without -o, to standard output); json: the\n"
     "text runs with their formatting and their place in the\n"
     "markup, the stop point and the diagnostics",
     set_format},
    {'t', "to", "F", "the same as -f", set_format},
    {'O', "output-dir", "DIR",
     "write each FILE's document into DIR under the FILE's name\n"
     "with the format's extension (.rtf unless -f says: .html\n"
     ".txt .ans .json); for several FILEs in one run",
     set_output_dir},
    {'j', "jobs", "N",
     "with several FILEs, convert N at once (default: one per\n"
     "processor); what each prints comes in the FILEs' order",
     set_jobs},
    {'\0', "files-from", "LIST",
     "also convert the files named in LIST, one a line ('-':\n"
     "standard input), after the FILEs given as arguments",
     set_files_from},
    {'0', "null", "", "names in --files-from end with NUL (find -print0)", set_flag<&options::null_separated>},
    {'\0', "sample", "", "convert the built-in sample document", set_flag<&options::sample>},
    {'\0', "fragment", "",
     "with HTML output: only the content, without the page\n"
     "around it (for pasting into a template)",
     set_flag<&options::fragment>},
    {'q', "quiet", "", "no parse report and no rendering trace", set_flag<&options::quiet>},
    {'\0', "tree", "",
     "print the document tree after the parse report (with\n"
     "-q, the tree alone)",
     set_flag<&options::dump_tree>},
    {'\0', "preview", "",
     "print the rendered text with terminal styles and colours\n"
     "(control characters shown as ^X)",
     set_flag<&options::preview>},
    {'w', "no-warning", "",
     "no warning on standard error when the markup is not\n"
     "matched in full (printed by default, also with -q)",
     set_flag<&options::no_warnings>},
    {'\0', "lint", "",
     "also note on standard error what the markup accepts but\n"
     "its writer most likely did not mean (a colour in capitals,\n"
     "#fff, an end tag of another name, an unknown element, an\n"
     "entity such as &amp;, a whole HTML page, ...)",
     set_flag<&options::lint>},
    {'\0', "copy", "",
     "also put the rendered text on the clipboard: RTF, HTML\n"
     "and text on Windows and X11; HTML through wl-copy on Wayland",
     set_flag<&options::copy>},
    {'\0', "strict", "",
     "exit 1 when the markup was not matched in full (with\n"
     "--lint, also when a note was printed)",
     set_flag<&options::strict>},
    {'h', "help", "", "show this help and exit", set_flag<&options::help>},
    {'\0', "version", "", "show the version and exit", set_flag<&options::version>},
};

outcome<options> parse_options(const std::vector<std::string>& args) {
  options o;
  bool only_operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // arg.empty() must come before arg[0]. Whatever passes this test starts with '-' and has at
    // least two characters, so arg[1] can be read below.
    if (only_operands || arg == "-" || arg.empty() || arg[0] != '-') {
      o.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_operands = true;
      continue;
    }
    // Each option of the argument, with its value when it takes one. A long
    // option is one; a short cluster is several until one takes a value.
    const bool is_long = arg[1] == '-';
    // For "-qo out.rtf", at 1 is the flag q and at 2 is o; nothing is left in the argument, so o
    // takes "out.rtf" from the next one.
    std::size_t at = 1;
    while (at < arg.size()) {
      const option_row* row;
      std::optional<std::string_view> attached;
      if (is_long) {
        const std::string_view body = std::string_view(arg).substr(2);
        // Splits at the first '=', so "--output=a=b.rtf" gives the value "a=b.rtf". Without one,
        // eq is npos and the whole body is the name.
        const auto eq = body.find('=');
        row = find_long(body.substr(0, eq));
        if (!row) return failure{"unknown option '--" + shown_name(body.substr(0, eq)) + "'"};
        if (eq != std::string_view::npos) attached = body.substr(eq + 1);
        at = arg.size();
      } else {
        row = find_short(arg[at]);
        if (!row) return failure{"unknown option '-" + shown_name(std::string_view(arg).substr(at, 1)) + "'"};
        ++at;
        // The rest of a cluster is the value as it stands: "-j4" gives "4", but "-j=4" gives "=4",
        // which set_jobs refuses.
        if (!row->value_name.empty() && at < arg.size()) {
          attached = std::string_view(arg).substr(at);
          at = arg.size();
        }
      }
      const std::string name = spelled(*row, !is_long);
      std::string_view value;
      if (row->value_name.empty()) {
        // Only the long form gets here. "--quiet=" is refused too, because attached is then set,
        // though empty.
        if (attached) return failure{"option '" + name + "' takes no value"};
      } else {
        if (attached) {
          value = *attached;
        } else if (i + 1 < args.size()) {
          // The next argument is taken whatever it looks like, so "-o -" works and "-o -q" writes
          // to a file named "-q". Advancing i keeps it from being read again as an option or
          // operand.
          value = args[++i];
        } else {
          return failure{"option '" + name + "' needs a value"};
        }
        if (value.empty()) return failure{"option '" + name + "' has an empty value"};
      }
      if (std::string refused = row->apply(o, value); !refused.empty()) return failure{std::move(refused)};
    }
  }
  // Comes after the loop, so an unknown option is reported even beside --help, but before the
  // checks below, so conflicting options do not hide the help.
  if (o.help || o.version) return o;
  if (o.sample && (!o.inputs.empty() || o.files_from)) {
    return failure{"--sample and " +
                   (o.inputs.empty() ? std::string("--files-from") : "the file '" + shown_name(o.inputs[0]) + "'") +
                   ": convert one or the other"};
  }
  if (o.null_separated && !o.files_from) return failure{"-0 reads the names of --files-from: give it one"};
  if (o.output_dir && o.output) {
    return failure{"-o and -O: write the document to one file, or each of several into a folder"};
  }
  if (o.output_dir && o.sample) return failure{"--sample has no name to write under -O"};
  for (const std::string& input : o.inputs) {
    if (input == "-" && o.output_dir) {
      return failure{"standard input has no name to write under -O: give its markup a file's name"};
    }
    // Both would read the same stream. The comparison is false when files_from is not set.
    if (input == "-" && o.files_from == "-") {
      return failure{"standard input holds the names of --files-from -, so it cannot be markup too"};
    }
  }
  // Must precede the checks below, which look at output: "-f html a b" gets output "-" here and is
  // then refused by batch_conflict.
  if (o.format != output_format::none && !o.output && !o.output_dir) o.output = "-";
  // With --files-from the number is known once the list is read.
  if (std::string conflict = batch_conflict(o, o.inputs.size()); !conflict.empty()) return failure{std::move(conflict)};
  if (document_to_standard_output(o) && (o.dump_tree || o.preview)) {
    return failure{std::string(o.dump_tree ? "--tree" : "--preview") +
                   " prints on standard output, which carries the document: write it with -o FILE"};
  }
  // Reached by "-o notes" or "-o notes.md" without -f, and by "-o notes.ans", since resolve_format
  // does not derive ansi from an extension.
  if (o.output && resolve_format(o) == output_format::none) {
    return failure{"cannot tell the format of '" + shown_name(*o.output) + "' from its extension: use --format"};
  }
  // With neither an output nor -f the format is none, so --fragment alone is refused as well.
  if (o.fragment && resolve_format(o) != output_format::html) {
    return failure{"--fragment needs HTML output (-o FILE.html, or -f html)"};
  }
  return o;
}

std::string batch_conflict(const options& o, std::size_t files) {
  if (files < 2) return {};
  if (o.output) {
    return *o.output == "-" ? "several documents cannot share standard output: write each with -O DIR"
                            : "-o writes one document: with several FILEs, write each with -O DIR";
  }
  if (o.copy) return "--copy puts one document on the clipboard: give it one FILE";
  return {};
}

std::string_view extension_of(output_format format) {
  switch (format) {
    case output_format::html:
      return ".html";
    case output_format::text:
      return ".txt";
    case output_format::ansi:
      return ".ans";
    case output_format::json:
      return ".json";
    case output_format::rtf:
    // none shares RTF's extension, in line with resolve_format, which picks RTF for -O when no
    // format is given.
    case output_format::none:
      break;
  }
  return ".rtf";
}

output_format resolve_format(const options& o) {
  if (o.format != output_format::none) return o.format;
  if (o.output_dir) return output_format::rtf;
  if (!o.output) return output_format::none;
  // Has to be settled before the extension is looked at, because "-" has none and would end as
  // none.
  if (*o.output == "-") return output_format::rtf;
  const std::string ext = lower_extension(*o.output);
  if (ext == ".rtf") return output_format::rtf;
  if (ext == ".html" || ext == ".htm") return output_format::html;
  if (ext == ".txt") return output_format::text;
  if (ext == ".json") return output_format::json;
  return output_format::none;
}

// Built on the first call and kept, so the reference stays valid. It reads option_table, which
// must be initialised by then: do not call it from another file's static initialiser.
const std::string& usage_text() {
  static const std::string text = [] {
    std::string t =
        "Usage: tintweave [options] [FILE...]\n"
        "Convert HTML-like markup (text with nested font color=..., s, b, i and u\n"
        "elements) into formatted rich text, printing the parse report and the\n"
        "rendering trace.\n"
        "\n"
        "  FILE             markup: UTF-8 (BOM optional) or UTF-16 LE/BE with BOM;\n"
        "                   '-' reads standard input, and so does no FILE unless\n"
        "                   standard input is a terminal: then the built-in\n"
        "                   sample document is converted; several FILEs are\n"
        "                   converted each as if alone, what each prints after\n"
        "                   a line '==> FILE <==', the exit status the worst\n";
    // The same indent as the FILE paragraph above; change both together.
    constexpr std::size_t column = 19;
    for (const option_row& s : option_table) {
      std::string head = s.short_name != '\0' ? std::string("  -") + s.short_name + ", " : std::string(6, ' ');
      head += "--";
      head += s.long_name;
      if (!s.value_name.empty()) {
        head += ' ';
        head += s.value_name;
      }
      // "  -o, --output P" is 16 characters and is padded to 19. "      --files-from LIST" is 23,
      // past the column, so it gets one space and its help starts further right on that line only.
      head.resize(std::max(column, head.size() + 1), ' ');
      std::string_view help = s.help;
      // first forces one pass, so a row with an empty help would still print its head.
      for (bool first = true; !help.empty() || first; first = false) {
        const auto nl = help.find('\n');
        t += first ? head : std::string(column, ' ');
        t += help.substr(0, nl);
        t += '\n';
        help = nl == std::string_view::npos ? std::string_view() : help.substr(nl + 1);
      }
    }
    t += "\n"
         "Diagnostics go to standard error as FILE:LINE:COLUMN: warning: or note:\n"
         "with the source line and a caret; in colour on a terminal unless\n"
         "NO_COLOR is set or TERM is dumb. FILE is <stdin> for standard input and\n"
         "<sample> for the sample.\n"
         "\n"
         "Exit status: 0 converted; 1 not matched in full (only with --strict);\n"
         "2 failed: a usage error, unreadable input, or output that could not be\n"
         "written (a closed pipe on standard output fails silently). With several\n"
         "FILEs, the worst of theirs.\n";
    return t;
  }();
  return text;
}

}  // namespace tintweave::cli
