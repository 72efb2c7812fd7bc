// The floor converter must do the same work as tintweave: its RTF equals
// tintweave's, byte for byte, on every corpus and on small texts that reach
// each of its branches.
#include "bench/floor.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "bench/corpus.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "richtext/document.hpp"
#include "richtext/rtf_writer.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;

std::string tintweave_rtf(std::string_view utf8) {
  richtext::document doc;
  null_console quiet;
  convert_markup(from_utf8(utf8), doc, quiet);
  return richtext::write_rtf(doc);
}

std::string floor_rtf(std::string_view utf8) {
  const bench::floor_rtf rtf = bench::floor_convert(utf8);
  return rtf.head + std::string(rtf.body.get(), rtf.body_size);
}

TEST(floor, writes_the_same_rtf_as_tintweave_on_every_corpus) {
  for (const auto kind :
       {bench::corpus_kind::mixed, bench::corpus_kind::flat, bench::corpus_kind::deep, bench::corpus_kind::dense}) {
    const std::string markup = bench::make_corpus(kind, std::size_t{1} << 20);
    ASSERT_EQ(floor_rtf(markup), tintweave_rtf(markup)) << "corpus " << static_cast<int>(kind);
  }
}

TEST(floor, writes_the_same_rtf_as_tintweave_on_small_texts) {
  const std::string long_plain(5000, 'x');  // longer than one slice of the plain scan
  for (const std::string& markup : std::vector<std::string>{
           to_utf8(sample_document), std::string("plain {braces} \\ and\ttab"), std::string(""),
           std::string("<b>\r</b>\n<u><i>x</i></u><font color=navy size=3>\xF0\x9F\x98\x80</font>"),
           std::string("<q>unknown</q><font>black</font>\x01\x7F"),
           std::string("\xC3\xA9\xE2\x82\xAC a\vb\fc \xEF\xBC\x81\xE3\x81\x82<b>\xF0\xA0\xAE\x9F</b>x\xE3\x80\x80"),
           std::string("0123456789abcdef{0123456789abcdef}0123456789abcde\x01z\xC2\x85\xEF\xB7\x90\xF0\x9F\xBF\xBF"),
           std::string("a\r\r\nb\n\rc<font color=\"#1e90ff\">d\r</font>\ne<b><i>f</i></b>g"),
           std::string(long_plain + "\xE3\x81\x82" + long_plain)}) {
    EXPECT_EQ(floor_rtf(markup), tintweave_rtf(markup)) << markup.substr(0, 80);
  }
}

}  // namespace
