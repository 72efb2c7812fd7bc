// Inputs built to break a parser, a tree or a renderer: each must run the
// whole conversion (report, tree, rendering, every writer) to an orderly end.
// No test here measures time; bench/ shows the cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "convert/convert_markup.hpp"
#include "markup/markup_scan.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "tests/support/counting_console.hpp"

namespace {

using namespace tintweave;

wide_string repeat(wide_view piece, std::size_t times) {
  wide_string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::size_t occurrences(std::string_view text, std::string_view piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// Lines of the document, which holds each break (CR LF, lone CR, lone LF)
// as one CR.
std::size_t line_count(const richtext::document& doc) {
  return static_cast<std::size_t>(std::count(doc.text().begin(), doc.text().end(), u'\r')) + 1;
}

// The terminal form without its SGR sequences.
std::string without_sgr(const std::string& ansi) {
  std::string out;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\x1b') {
      i = ansi.find('m', i);
      continue;
    }
    out += ansi[i];
  }
  return out;
}

struct pathological_case {
  const char* name;
  std::function<wide_string()> make;
  bool hit;
  std::size_t stop;  // npos: the end of the text
  std::size_t matches;
  std::size_t document_length;
};

constexpr std::size_t end_of_text = static_cast<std::size_t>(-1);
constexpr std::size_t limit = HHtmlParser::max_nesting_depth;
constexpr std::size_t ten_mb = 10u << 20;

const pathological_case cases[] = {
    {"a million nested start tags", [] { return repeat(u"<b>", 1000000); }, false, 1, limit, 0},
    {"a hundred thousand balanced nested elements",
     [] { return repeat(u"<b>", 100000) + u"x" + repeat(u"</b>", 100000); }, false, 1, limit, 0},
    {"a million unclosed elements in a row", [] { return repeat(u"<b>x", 1000000); }, false, 1, 2 * limit, limit},
    {"a 10 MB text run", [] { return wide_string(ten_mb, u'a'); }, true, end_of_text, 1, ten_mb},
    {"a hundred thousand attributes on one start tag", [] { return u"<font" + repeat(u" a=1", 100000) + u">x</font>"; },
     true, end_of_text, 200003, 1},
    {"a million surplus end tags", [] { return u"<b>x" + repeat(u"</b>", 1000000); }, true, 8, 3, 1},
    {"a million end tags of unknown elements", [] { return repeat(u"<p>x</p>", 1000000); }, true, end_of_text, 3000000,
     1000000},
    {"a 10 MB attribute name without '='", [] { return u"<font " + wide_string(ten_mb, u'k') + u">x</font>"; }, false,
     1, 2, 0},
    {"a value of a hundred thousand quotation marks",
     [] { return u"<font color=" + wide_string(100000, u'"') + u">x</font>"; }, true, end_of_text, 5, 1},
    {"a million CR LF pairs in one run", [] { return repeat(u"\r\n", 1000000); }, true, end_of_text, 1, 1000000},
};

void PrintTo(const pathological_case& c, std::ostream* os) { *os << c.name; }

class pathological : public ::testing::TestWithParam<pathological_case> {};

TEST_P(pathological, converts_in_order) {
  const pathological_case& c = GetParam();
  const wide_string markup = c.make();
  richtext::document doc;
  tintweave::testing::counting_console out;
  const auto info = convert_markup(markup, doc, out);
  EXPECT_EQ(info.hit, c.hit);
  EXPECT_EQ(info.stop, c.stop == end_of_text ? markup.size() : c.stop);
  EXPECT_EQ(doc.length(), c.document_length);
  // input line, outcome and empty line, count, entries, stop line and empty line at least
  EXPECT_GE(out.lines, c.matches + 6);

  // Every writer holds the whole document: one paragraph per line in RTF,
  // a <br> or a new block per break in HTML, and the same characters in
  // text and in the terminal's form.
  const std::size_t lines = line_count(doc);
  const std::string rtf = richtext::write_rtf(doc);
  EXPECT_EQ(rtf.substr(rtf.size() - 2), "}\n");
  EXPECT_EQ(occurrences(rtf, "\\par\n") + occurrences(rtf, "\\par}"), lines) << "RTF paragraphs";
  const std::string html = richtext::write_html(doc);
  const std::size_t blocks = occurrences(html, "<div>");
  EXPECT_EQ(occurrences(html, "<br") + (blocks > 0 ? blocks - 1 : 0) + 1, lines) << "HTML line breaks";
  const std::string text = richtext::write_text(doc, richtext::line_end::lf);
  EXPECT_EQ(occurrences(text, "\n") + 1, lines);
  // The inputs are ASCII: one byte a character, a break's included.
  EXPECT_EQ(text.size(), doc.text().size()) << "text holds every character";
  EXPECT_TRUE(without_sgr(richtext::write_ansi(doc)) == text) << "the terminal's form holds the same text";
}

TEST_P(pathological, records_every_match) {
  const pathological_case& c = GetParam();
  parse_result result;
  const wide_string markup = c.make();
  read_markup(markup, result);
  EXPECT_EQ(result.values.size(), c.matches);
  EXPECT_EQ(result.names.size(), c.matches);
}

INSTANTIATE_TEST_SUITE_P(inputs, pathological, ::testing::ValuesIn(cases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
  return name;
});

}  // namespace
