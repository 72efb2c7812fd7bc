#include "cli/options.hpp"

#include <algorithm>
#include <cctype>

namespace tintweave::cli {
namespace {

std::optional<output_format> format_named(const std::string& name) {
  if (name == "rtf") return output_format::rtf;
  if (name == "html") return output_format::html;
  if (name == "text" || name == "txt") return output_format::text;
  if (name == "ansi") return output_format::ansi;
  return std::nullopt;
}

std::string lower_extension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

const char* const usage_text =
    "Usage: tintweave [options] [FILE]\n"
    "Convert HTML-like markup (text with nested font color=..., s, b, i and u\n"
    "elements) into formatted rich text, printing the parse report and the\n"
    "rendering trace.\n"
    "\n"
    "  FILE             markup: UTF-8 (BOM optional) or UTF-16 LE/BE with BOM;\n"
    "                   '-' reads standard input; without FILE the built-in\n"
    "                   sample document is converted\n"
    "  -o, --output P   also write the rendered rich text to P ('-' = standard\n"
    "                   output); the format follows the extension: .rtf .html\n"
    "                   .htm .txt\n"
    "  -f, --format F   rtf | html | text | ansi (overrides the extension)\n"
    "  -q, --quiet      no parse report and no rendering trace\n"
    "      --tree       print the document tree after the parse report (with\n"
    "                   -q, the tree alone)\n"
    "      --preview    print the rendered text with terminal styles and colours\n"
    "      --strict     exit 1 when the markup was not matched in full\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "Exit status: 0 converted; 1 not matched in full (only with --strict);\n"
    "2 usage error or unreadable input.\n";

parsed_options parse_options(const std::vector<std::string>& args) {
  parsed_options parsed;
  options& o = parsed.value;
  auto fail = [&](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The option's value: the next argument.
    auto value_of = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string value;
    if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
      if (o.input) return fail("more than one input file: '" + *o.input + "' and '" + arg + "'");
      o.input = arg;
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "-q" || arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--strict") {
      o.strict = true;
    } else if (arg == "--tree") {
      o.dump_tree = true;
    } else if (arg == "--preview") {
      o.preview = true;
    } else if (arg == "-o" || arg == "--output" || arg.rfind("--output=", 0) == 0) {
      if (arg.size() > 9 && arg[8] == '=') {
        o.output = arg.substr(9);
      } else if (!value_of(value)) {
        return fail("option '" + arg + "' needs a path");
      } else {
        o.output = value;
      }
      if (o.output->empty()) return fail("option '" + arg + "' needs a path");
    } else if (arg == "-f" || arg == "--format" || arg.rfind("--format=", 0) == 0) {
      if (arg.size() > 9 && arg[8] == '=') {
        value = arg.substr(9);
      } else if (!value_of(value)) {
        return fail("option '" + arg + "' needs a format: rtf, html, text or ansi");
      }
      const auto format = format_named(value);
      if (!format) return fail("unknown format '" + value + "': use rtf, html, text or ansi");
      o.format = *format;
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }
  if (o.format != output_format::none && !o.output) {
    return fail("--format needs --output (use '-o -' for standard output)");
  }
  if (o.output && resolve_format(o) == output_format::none) {
    return fail("cannot tell the format of '" + *o.output + "' from its extension: use --format");
  }
  return parsed;
}

output_format resolve_format(const options& o) {
  if (o.format != output_format::none) return o.format;
  if (!o.output) return output_format::none;
  const std::string ext = lower_extension(*o.output);
  if (ext == "rtf") return output_format::rtf;
  if (ext == "html" || ext == "htm") return output_format::html;
  if (ext == "txt") return output_format::text;
  return output_format::none;
}

}  // namespace tintweave::cli
