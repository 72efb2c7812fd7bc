// The report's match lines in batches (the fast form) against one line at a
// time (the plain form): the same bytes, on random texts and on the
// benchmarks' corpora, into a writer that gathers UTF-8 and one that does not.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bench/corpus.hpp"
#include "console/line_buffer.hpp"
#include "convert/parse_report.hpp"
#include "markup/markup_scan.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;

// Takes wide text as a terminal's writer does: not as UTF-8 it may gather.
class ungathered_console final : public console_writer {
 public:
  void write_narrow(std::string_view text) override { this->text += text; }
  void write_wide(wide_view text) override { this->text += to_utf8(text); }
  std::string text;
};

template <typename Console>
std::string lines_of(const parse_result& result, bool plainly) {
  Console out;
  line_buffer lines(out);
  if (plainly) {
    detail::write_match_lines_plainly(lines, result);
  } else {
    detail::write_match_lines(lines, result);
  }
  lines.flush();
  return out.text;
}

void expect_same_lines(const wide_string& markup, const std::string& label) {
  parse_result result;
  read_markup(markup, result);
  const std::string plain = lines_of<string_console>(result, true);
  ASSERT_EQ(lines_of<string_console>(result, false), plain) << label;
  ASSERT_EQ(lines_of<ungathered_console>(result, false), plain) << label;
}

// Values of every length around the short one (16 units), beyond ASCII and
// beyond the BMP too, and more than a batch of lines, and more than a block
// of the record.
TEST(match_lines, batches_write_the_plain_forms_bytes_on_random_texts) {
  const wide_view pieces[] = {u"<b>",
                              u"</b>",
                              u"<font color=\"#ff0000\">",
                              u"</font>",
                              u"<x k=v>",
                              u"</x>",
                              u"a",
                              u"0123456789abcdef",
                              u"\u8D64",
                              u"\U0001F600",
                              u"\r\n",
                              u" ",
                              u"<",
                              u"/"};
  std::mt19937 random(37);
  for (int round = 0; round < 400; ++round) {
    wide_string markup;
    const auto count = random() % (round % 10 == 0 ? 4000 : 60);
    for (unsigned i = 0; i < count; ++i) markup += pieces[random() % std::size(pieces)];
    expect_same_lines(markup, "round " + std::to_string(round));
  }
}

TEST(match_lines, batches_write_the_plain_forms_bytes_on_the_corpora) {
  for (const auto kind :
       {bench::corpus_kind::mixed, bench::corpus_kind::flat, bench::corpus_kind::deep, bench::corpus_kind::dense}) {
    expect_same_lines(from_utf8(bench::make_corpus(kind, 256 << 10)),
                      "corpus " + std::to_string(static_cast<int>(kind)));
  }
}

}  // namespace
