// The yardstick that the benchmarks compare against must do the same work:
// its RTF equals tintweave's, byte for byte, on every corpus.
#include "bench/yardstick.hpp"

#include <gtest/gtest.h>

#include "bench/corpus.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "richtext/document.hpp"
#include "richtext/rtf_writer.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;

std::string tintweave_rtf(const wide_string& markup) {
  // A new document for each markup, as convert_markup fills the one it is given.
  richtext::document doc;
  null_console quiet;
  convert_markup(markup, doc, quiet);
  return richtext::write_rtf(doc);
}

TEST(yardstick, writes_the_same_rtf_as_tintweave_on_every_corpus) {
  for (const auto kind :
       {bench::corpus_kind::mixed, bench::corpus_kind::flat, bench::corpus_kind::deep, bench::corpus_kind::dense}) {
    // Decoded once, so both converters start from the same wide text, made from a corpus requested
    // at 1 MiB.
    const wide_string markup = from_utf8(bench::make_corpus(kind, std::size_t{1} << 20));
    const std::string expected = tintweave_rtf(markup);
    // Stops at the first corpus that differs.
    ASSERT_EQ(bench::yardstick_rtf(markup), expected) << "corpus " << static_cast<int>(kind);
  }
}

TEST(yardstick, writes_the_same_rtf_as_tintweave_on_small_texts) {
  // Between them the texts hold the characters RTF itself uses (braces and backslash), no text at
  // all, breaks on both sides of a tag, an unknown tag, control characters, and characters that
  // take two UTF-16 units.
  for (const wide_view markup : {sample_document, wide_view(u"plain {braces} \\ and\ttab"), wide_view(u""),
                                 wide_view(u"<b>\r</b>\n<u><i>x</i></u><font color=navy size=3>\U0001F600</font>"),
                                 wide_view(u"<q>unknown</q><font>black</font>\x01\x7F"),
                                 wide_view(u"\u00E9\u20AC a\vb\fc \uFF01\u3042<b>\U00020B9F</b>x\U0001F600\u3000")}) {
    // Goes on after a mismatch, with the markup printed to tell which text failed.
    EXPECT_EQ(bench::yardstick_rtf(markup), tintweave_rtf(wide_string(markup))) << to_utf8(markup);
  }
}

}  // namespace
