#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "cli/options.hpp"
#include "cli/read_input.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "render/rich_edit.hpp"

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

// Until the rich-text document lands, the rendering goes nowhere.
class discard_target final : public rich_edit {
 public:
  void set_default_format(const char_format&) override {}
  void set_text(wide_view) override {}
  void set_selection(char_range) override {}
  void replace_selection(wide_view) override {}
  void set_selection_format(const char_format&) override {}
};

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
    std::puts("tintweave 1.0.0.1");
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

  null_console quiet;
  console_writer& out = o.quiet ? static_cast<console_writer&>(quiet) : standard_console();
  discard_target target;
  const auto info = convert_markup(std::move(markup), target, out, {o.dump_tree});
  out.flush();
  return o.strict && !info.full ? exit_not_full : exit_converted;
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
  return tintweave::cli::run(args);
}
#else
int main(int argc, char** argv) { return tintweave::cli::run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
