// What every writer must do alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "make_document.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"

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

TEST(richtext_writers, keep_a_surrogate_pair_whose_halves_differ_in_format) {
  document doc;
  // The low half alone in a run, and the low half followed by more text.
  fill(doc, {{u"a\xD83D", rendered()},
             {u"\xDE00", rendered(cfe_bold)},
             {u"b\xD83D", rendered(cfe_italic, 0x0000FF)},
             {u"\xDE00"
              u"c",
              rendered(cfe_underline)}});
  for (const writer_case& w : writers) {
    const std::string out = w.write(doc);
    std::size_t found = 0;
    for (std::size_t at = out.find(w.emoji); at != std::string::npos; at = out.find(w.emoji, at + 1)) ++found;
    EXPECT_EQ(found, 2u) << w.name << ":\n" << out;
    EXPECT_EQ(out.find("\xEF\xBF\xBD"), std::string::npos) << w.name << " wrote U+FFFD";
  }
}

}  // namespace
}  // namespace tintweave::richtext
