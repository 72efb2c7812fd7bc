// What every writer must do alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "make_document.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "text/utf.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;

struct writer_case {
  const char* name;
  std::function<std::string(const document&)> write;
  std::string emoji;  // how U+1F600 appears in the output
};

const writer_case writers[] = {
    {"rtf", [](const document& d) { return write_rtf(d); }, "\\u-10179\\'3f\\u-8704\\'3f"},
    {"html", [](const document& d) { return write_html(d); }, "\xF0\x9F\x98\x80"},
    {"text", [](const document& d) { return write_text(d); }, "\xF0\x9F\x98\x80"},
    {"ansi", [](const document& d) { return write_ansi(d); }, "\xF0\x9F\x98\x80"},
};

// A pair whose halves lie in runs of two formats is no character: each half
// is U+FFFD in its own run's format, whatever the writer; a pair within a
// run, and halves in runs of one format (one run), stay one character.
TEST(richtext_writers, write_each_half_of_a_pair_split_across_formats_as_u_fffd_in_its_format) {
  document doc;
  // The low half alone in a run, and the low half followed by more text.
  fill(doc, {{u"a\xD83D", rendered()},
             {u"\xDE00", rendered(cfe_bold)},
             {u"b\xD83D", rendered(cfe_italic, 0x0000FF)},
             {u"\xDE00"
              u"c\xD83D",
              rendered(cfe_underline)},
             {u"\xDE00", rendered(cfe_underline)}});
  for (const writer_case& w : writers) {
    const std::string out = w.write(doc);
    const std::string stand_in = w.name == std::string("rtf") ? "\\u-3\\'3f" : "\xEF\xBF\xBD";
    std::size_t found = 0;
    for (std::size_t at = out.find(stand_in); at != std::string::npos; at = out.find(stand_in, at + 1)) ++found;
    EXPECT_EQ(found, 4u) << w.name << ":\n" << out;
    const std::size_t emoji = out.find(w.emoji);
    EXPECT_NE(emoji, std::string::npos) << w.name << ": the pair in one run";
    EXPECT_EQ(out.find(w.emoji, emoji + 1), std::string::npos) << w.name;
  }
  // Each stand-in in its own run's format: bold after the first, underlined after the third.
  EXPECT_NE(write_rtf(doc).find("a\\u-3\\'3f\\b\\u-3\\'3f"), std::string::npos) << write_rtf(doc);
  EXPECT_NE(write_ansi(doc).find("\x1b[0;1m\xEF\xBF\xBD"), std::string::npos) << write_ansi(doc);
  EXPECT_NE(write_html(doc).find("<b>\xEF\xBF\xBD</b>"), std::string::npos) << write_html(doc);
}

// One decision for characters that are no text, whichever format holds
// them; and a surrogate pair that is a character stays whole.
TEST(richtext_writers, write_characters_that_are_no_text_alike) {
  struct odd_case {
    std::u16string_view text;
    std::u16string_view written;
  };
  const odd_case cases[] = {
      {u"\x01", u"\u2401"},
      {std::u16string_view(u"\0", 1), u"\u2400"},
      {u"\x1B", u"\u241B"},
      {u"\x7F", u"\u2421"},
      {u"\u0085", u"\uFFFD"},  // no line break: the control breaks none there
      {u"\u0080", u"\uFFFD"},
      {u"\u009F", u"\uFFFD"},
      {u"\uFDD0", u"\uFFFD"},
      {u"\uFDEF", u"\uFFFD"},
      {u"\uFFFE", u"\uFFFD"},
      {u"\uFFFF", u"\uFFFD"},
      {u"\U0001FFFE", u"\uFFFD"},
      {u"\U0010FFFF", u"\uFFFD"},
      {u"\xD800", u"\uFFFD"},
      {u"\xDC00", u"\uFFFD"},
      {u"\u00A0\u2028\uFDCF\uFDF0\uFFFD\U0001FFFD", u"\u00A0\u2028\uFDCF\uFDF0\uFFFD\U0001FFFD"},
  };
  for (const odd_case& c : cases) {
    const std::u16string text = u"a" + std::u16string(c.text) + u"b";
    document doc;
    fill(doc, {{text, rendered()}});
    const std::string written = "a" + to_utf8(c.written) + "b";
    const std::string name = to_utf8(c.written);
    EXPECT_EQ(write_text(doc), written) << name;
    EXPECT_NE(write_html(doc).find(written), std::string::npos) << name;
    std::string rtf = "a";
    for (const char16_t u : c.written) {
      rtf += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + "\\'";
      rtf += u == 0xA0 ? "a0" : "3f";
    }
    EXPECT_NE(write_rtf(doc).find(rtf + "b"), std::string::npos) << name << "\n" << write_rtf(doc);
  }
}

}  // namespace
}  // namespace tintweave::richtext
