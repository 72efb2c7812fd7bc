// Fuzz target over the whole conversion: the parse against its reference
// grammar and the diagnostics' reading, the conversion as the program runs
// it into richtext::document, every writer, the diagnostics and the run
// table, checking properties that must hold for any input. Input: UTF-8
// text, or, after a leading 'U', raw UTF-16 LE code units (lone surrogates
// and NUL included).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/parse_report.hpp"
#include "diagnose/diagnose_markup.hpp"
#include "diagnose/run_table.hpp"
#include "markup/parse_result.hpp"
#include "render/render_document.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "tests/grammar/html_parser.hpp"
#include "tests/grammar/large_stack.hpp"
#include "tests/grammar/parser_stack.hpp"
#include "tests/grammar/reference_grammar.hpp"
#include "tests/support/rtf_check.hpp"
#include "text/surrogates.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// The text runs in the order rendering inserts them, as the tree holds them.
std::vector<node> text_runs(const tree_builder& tree) {
  std::vector<node> runs;
  tree.for_each([&runs](const node& n) {
    if (n.kind == node_kind::text) runs.push_back(n);
  });
  return runs;
}

// The tree's text runs in document order, each line break as the control
// stores it: a CR LF pair within one run, a lone CR and a lone LF each one '\r'.
wide_string expected_text(const tree_builder& tree) {
  wide_string out;
  for (const node& text : text_runs(tree)) {
    const wide_view run = text.text(tree.source());
    for (std::size_t i = 0; i < run.size(); ++i) {
      const char16_t c = run[i];
      if (c == u'\r' && i + 1 < run.size() && run[i + 1] == u'\n') ++i;
      out += (c == u'\n') ? u'\r' : c;
    }
  }
  return out;
}

// The same parse with the rule-by-rule reference grammar must agree with the
// grammar proper in every observable: outcome, matches and tree.
void check_against_reference(const wide_string& markup, const HHtmlParser::parse_info& info,
                             const parse_result& result) {
  parse_result expected;
  HHtmlParser::parse_info reference{};
  run_with_stack(HHtmlParser::parser_stack_bytes,
                 [&] { reference = HHtmlParser::match_with<HHtmlParser::reference_parser>(markup, expected); });
  require(reference.stop == info.stop && reference.hit == info.hit && reference.length == info.length,
          "the reference grammar stops at the same place");
  require(expected.names == result.names && expected.values == result.values,
          "the reference grammar records the same matches");
  string_console tree;
  string_console expected_tree;
  result.builder.dump(tree);
  expected.builder.dump(expected_tree);
  require(tree.text == expected_tree.text, "the reference grammar builds the same tree");
}

// The diagnostics' own reading of the grammar finds the same matches at the
// same places, and stops where the parser stops, with a fault exactly when
// the text is not matched in full.
class token_log final : public token_sink {
 public:
  void on_token(const token& t) override { tokens.push_back(t); }
  std::vector<token> tokens;
};

void check_scan(wide_view markup, const HHtmlParser::parse_info& info, const parse_result& result) {
  token_log log;
  const auto scan = scan_markup(markup, &log);
  require(scan.stop == info.stop && scan.hit == info.hit, "the diagnostic reading stops where the parser does");
  require(scan.deepest == info.deepest, "the diagnostic reading counts the elements the parser tried");
  require(scan.fault.has_value() == !info.full, "a fault is found exactly when the text is not matched in full");
  require(log.tokens.size() == result.names.size(), "the diagnostic reading reports as many matches");
  for (std::size_t i = 0; i < log.tokens.size(); ++i) {
    const auto& t = log.tokens[i];
    require(static_cast<std::size_t>(t.kind) == static_cast<std::size_t>(result.names.code(i)) &&
                t.offset == static_cast<std::size_t>(result.values[i].data() - markup.data()) &&
                t.length == result.values[i].size(),
            "the diagnostic reading reports each match at the parser's place");
  }
}

// Line and column counted afresh: LF, CR LF and a lone CR end a line; a surrogate pair is one column.
std::pair<std::size_t, std::size_t> line_and_column(wide_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const bool pair_start = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    if (!pair_start && (text[i] == u'\r' || text[i] == u'\n')) {  // a pair ends the line at its LF
      ++line;
      column = 1;
    } else if (!(is_low_surrogate(text[i]) && i > 0 && is_high_surrogate(text[i - 1]))) {
      ++column;
    }
  }
  return {line, column};
}

std::string colour_text(colorref c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", red_of(c), green_of(c), blue_of(c));
  return buffer;
}

// The diagnostic and the run table put the stop where the report does; the
// run table is valid JSON whose runs are the tree's, at the tree's places,
// and, joined where neighbours look the same, the document's runs.
void check_diagnostics(const wide_string& markup, const HHtmlParser::parse_info& info, tree_builder& tree) {
  richtext::document doc;
  diagnose::run_recorder recorder(doc);
  string_console trace;
  const auto tree_runs = text_runs(tree);
  render_document(tree, recorder, trace);  // takes the tree
  const auto found = diagnose::diagnose_markup(markup, info, {.lint = true, .text_sources = true});
  const auto [line, column] = line_and_column(markup, info.stop);
  const std::string where = std::to_string(line) + ":" + std::to_string(column);
  if (!info.full) {
    const std::string shown = diagnose::format_diagnostics(markup, found.diagnostics, "<fuzz>", false);
    const std::string rest = to_utf8(wide_view(markup).substr(info.stop));
    std::size_t characters = 0;
    for (const char c : rest) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Header lines are the ones that start with the file name (source lines
    // start with two spaces); exactly one is the warning.
    std::size_t warnings = 0;
    for (std::size_t at = 0; at < shown.size(); at = shown.find('\n', at) + 1) {
      const std::string line = shown.substr(at, shown.find('\n', at) - at);
      if (line.rfind("<fuzz>:", 0) != 0) continue;
      const std::size_t end = line.find(": ", line.find(':', 7) + 1);
      if (line.compare(end, 11, ": warning: ") != 0) continue;
      ++warnings;
      require(line.substr(7, end - 7) == where, "the warning stands at the report's stop point");
      const std::string count =
          "; " + std::to_string(characters) +
          (characters == 1 ? " character after this point was" : " characters after this point were") + " not matched";
      require(line.ends_with(count), "the warning counts the characters of the stop line");
    }
    require(warnings == 1, "one warning for a text not matched in full");
  }

  const diagnose::run_table table{"<fuzz>",          markup, info, &doc, &recorder.runs(), &found.text_sources,
                                  &found.diagnostics};
  const nlohmann::json json = nlohmann::json::parse(diagnose::write_run_table(table), nullptr, false);
  require(!json.is_discarded(), "the run table is valid JSON");
  const nlohmann::json& stop = json.at("stop");
  require(stop.at("offset") == info.stop && stop.at("line") == line && stop.at("column") == column,
          "the run table's stop is the report's stop point");

  const nlohmann::json& runs = json.at("runs");
  require(runs.size() == tree_runs.size(), "one run per text run of the tree");
  std::vector<std::pair<std::string, std::string>> joined;  // text, look
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const nlohmann::json& run = runs[i];
    const nlohmann::json& source = run.at("source");
    require(source.at("offset") == tree_runs[i].offset() && source.at("length") == tree_runs[i].length(),
            "each run's source is its text node's place in the markup");
    const auto flag = [&run](const char* name, const char* letter) { return run.at(name).get<bool>() ? letter : ""; };
    const std::string look = std::string(flag("bold", "b")) + flag("italic", "i") + flag("underline", "u") +
                             flag("strike", "s") + run.at("color").get<std::string>();
    const std::string text = run.at("text").get<std::string>();
    if (!joined.empty() && joined.back().second == look) {
      joined.back().first += text;
    } else {
      joined.emplace_back(text, look);
    }
  }
  const auto doc_runs = doc.runs();
  require(joined.size() == doc_runs.size(), "the runs joined are the document's runs");
  std::string all_text;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    const auto& f = doc_runs[i].format;
    wide_string text(doc.text().substr(doc_runs[i].start, doc_runs[i].length));
    for (char16_t& c : text) c = c == u'\r' ? u'\n' : c;
    const std::string look = std::string(f.dwEffects & cfe_bold ? "b" : "") + (f.dwEffects & cfe_italic ? "i" : "") +
                             (f.dwEffects & cfe_underline ? "u" : "") + (f.dwEffects & cfe_strikeout ? "s" : "") +
                             colour_text(f.crTextColor);
    require(joined[i].first == to_utf8(text) && joined[i].second == look, "each joined run is the document's run");
    all_text += joined[i].first;
  }
#ifndef _WIN32
  richtext::document joined_doc;
  joined_doc.set_text(from_utf8(all_text));
  require(richtext::write_text(joined_doc) == richtext::write_text(doc),
          "the runs' text is what the text writer writes");
#endif
}

// Valid HTML5 text content: no control character but TAB, and the line feed
// between elements, no C1 control and no noncharacter; each break of the
// text a <br> or the start of a block (<div>) after the first.
void check_html(const std::string& html, const richtext::document& doc) {
  const wide_string text = from_utf8(html);
  for (const char16_t c : text) {
    require((c >= 0x20 && c != 0x7F) || c == u'\n' || c == u'\t', "HTML holds no raw control character");
    require(c < 0x80 || c >= 0xA0, "HTML holds no C1 control");
    require(c != 0xFFFE && c != 0xFFFF && (c < 0xFDD0 || c > 0xFDEF), "HTML holds no noncharacter");
  }
  const auto count = [&](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  const std::size_t blocks = count("<div>");
  const auto breaks = static_cast<std::size_t>(std::count_if(
      doc.text().begin(), doc.text().end(), [](char16_t c) { return c == u'\r' || c == u'\v' || c == u'\f'; }));
  require(count("<br") + (blocks > 0 ? blocks - 1 : 0) == breaks, "HTML has a <br> or a new block per break");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wide_string markup;
  if (size > 0 && data[0] == 'U') {
    for (std::size_t i = 1; i + 1 < size; i += 2) markup.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  } else if (decode_utf8(std::string_view(reinterpret_cast<const char*>(data), size), markup)) {
    return 0;  // not UTF-8: the command line refuses it before the core sees it
  }

  parse_result result;
  const auto info = HHtmlParser::parse(markup, result);
  require(info.stop <= markup.size(), "stop lies within the text");
  require(result.names.size() == result.values.size(), "one name per value");
  require(info.hit ? info.length == static_cast<std::ptrdiff_t>(info.stop) : info.length == -1,
          "length is the matched part, -1 without a hit");
  require(info.full == (info.hit && info.stop == markup.size()), "full means hit up to the end");
  require(result.builder.depth() >= 1, "the root stays open");
  check_against_reference(markup, info, result);
  check_scan(markup, info, result);

  // The whole conversion as the program runs it, judged against the parse above.
  string_console out;
  richtext::document doc;
  const auto converted = convert_markup(markup, doc, out, {.tree_out = &out});
  require(converted.stop == info.stop && converted.hit == info.hit && converted.full == info.full,
          "the conversion parses as the parser does");
  require(doc.text() == expected_text(result.builder), "the document holds the tree's text runs");
  string_console expected_report;
  expected_report << "input : " << markup << "\n";
  write_parse_report(expected_report, markup, info, result);
  require(out.text.rfind(expected_report.text, 0) == 0, "the conversion reports the Spirit form's matches");

  // Without a report the tree is grown by the hand reading: the same outcome and the same document.
  richtext::document quiet_doc;
  null_console nothing;
  const auto quiet = convert_markup(markup, quiet_doc, nothing);
  require(quiet.stop == info.stop && quiet.hit == info.hit && quiet.full == info.full && quiet.length == info.length &&
              quiet.deepest == info.deepest,
          "the quiet conversion parses as the parser does");
  require(richtext::write_rtf(quiet_doc) == richtext::write_rtf(doc), "the quiet conversion renders the same document");

  check_diagnostics(markup, info, result.builder);

  const std::string rtf_fault = testing::rtf_fault(richtext::write_rtf(doc));
  if (!rtf_fault.empty()) std::fprintf(stderr, "RTF: %s\n", rtf_fault.c_str());
  require(rtf_fault.empty(), "the RTF is pure ASCII, balanced, one group, closed by a paragraph mark");
  check_html(richtext::write_html(doc), doc);
  (void)richtext::write_text(doc);
  (void)richtext::write_ansi(doc);
  return 0;
}
