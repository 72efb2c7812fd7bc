// Fuzz target over the whole conversion: parse, report, tree, rendering into
// richtext::document and every writer, checking properties that must hold
// for any input. Input: UTF-8 text, or, after a leading 'U', raw UTF-16 LE
// code units (lone surrogates and NUL included).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "console/console_writer.hpp"
#include "markup/html_parser.hpp"
#include "markup/large_stack.hpp"
#include "markup/parse_result.hpp"
#include "render/render_document.hpp"
#include "convert/parse_report.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "tests/support/reference_grammar.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// The tree's text runs in document order, each line break as the control
// stores it: a CR LF pair within one run, a lone CR and a lone LF each one '\r'.
wide_string expected_text(const tree_builder& tree) {
  wide_string out;
  std::vector<const node*> pending{tree.root().first_child()};
  while (!pending.empty()) {
    const node* n = pending.back();
    pending.pop_back();
    if (!n) continue;
    pending.push_back(n->next_sibling());
    if (n->kind == node_kind::text) {
      const wide_view run = static_cast<const text_node*>(n)->text(tree.source());
      for (std::size_t i = 0; i < run.size(); ++i) {
        const char16_t c = run[i];
        if (c == u'\r' && i + 1 < run.size() && run[i + 1] == u'\n') ++i;
        out += (c == u'\n') ? u'\r' : c;
      }
    } else {
      pending.push_back(n->first_child());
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

void check_rtf(const std::string& rtf) {
  long depth = 0;
  bool escaped = false;
  for (const char c : rtf) {
    require(static_cast<unsigned char>(c) < 0x80, "RTF is pure ASCII");
    if (escaped) {
      escaped = false;
      continue;
    }
    if (c == '\\') escaped = true;
    if (c == '{') ++depth;
    if (c == '}') --depth;
    require(depth >= 0, "RTF braces never close more than they opened");
  }
  require(depth == 0, "RTF braces are balanced");
  require(rtf.ends_with("\\par\n}\n"), "RTF ends with the paragraph mark that readers absorb");
}

// Valid HTML5 text content: no control character but the line feed between
// elements, no C1 control and no noncharacter; one <p> per line.
void check_html(const std::string& html, const richtext::document& doc) {
  const wide_string text = from_utf8(html);
  for (const char16_t c : text) {
    require((c >= 0x20 && c != 0x7F) || c == u'\n', "HTML holds no raw control character");
    require(c < 0x80 || c >= 0xA0, "HTML holds no C1 control");
    require(c != 0xFFFE && c != 0xFFFF && (c < 0xFDD0 || c > 0xFDEF), "HTML holds no noncharacter");
  }
  std::size_t paragraphs = 0;
  for (std::size_t at = html.find("<p "); at != std::string::npos; at = html.find("<p ", at + 1)) ++paragraphs;
  const auto lines = static_cast<std::size_t>(std::count(doc.text().begin(), doc.text().end(), u'\r')) + 1;
  require(paragraphs == lines, "HTML has one <p> per line");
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

  string_console out;
  write_parse_report(out, markup, info, result);
  result.builder.dump(out);
  richtext::document doc;
  render_document(result.builder, doc, out);
  require(doc.text() == expected_text(result.builder), "the document holds the tree's text runs");

  check_rtf(richtext::write_rtf(doc));
  check_html(richtext::write_html(doc), doc);
  (void)richtext::write_text(doc);
  (void)richtext::write_ansi(doc);
  return 0;
}
