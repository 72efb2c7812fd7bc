// Surrogate pairs that tags split, through the C library's UTF-16 entries:
// each half lone within its run (U+FFFD) in every format, no run's format
// lost to its neighbour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/split_pairs.hpp"
#include "tintweave/tintweave.h"

namespace {

using tintweave::testing::runs_of;
using tintweave::testing::split_pair_case;
using tintweave::testing::split_pair_cases;

#ifdef _WIN32
std::string crlf(const std::string& lf) {
  std::string out;
  for (const char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}
#endif

// tw_convert_utf16 (no run table); its text has the system's line ends.
std::string convert_utf16(const split_pair_case& c, tw_format format) {
  char* output = nullptr;
  size_t size = 0;
  const auto* units = reinterpret_cast<const uint16_t*>(c.markup.data());
  EXPECT_EQ(tw_convert_utf16(units, c.markup.size(), format, nullptr, nullptr, &output, &size, nullptr), TW_OK)
      << c.name;
  std::string out(output, size);
  tw_free(output);
  return out;
}

// tw_convert with UTF-16 markup, LF line ends.
std::string convert_with_options(const split_pair_case& c, tw_format format) {
  tw_options o{};
  o.size = sizeof o;
  o.format = format;
  o.encoding = TW_ENCODING_UTF16;
  o.line_end = TW_LINE_END_LF;
  tw_result* r = nullptr;
  EXPECT_EQ(tw_convert(c.markup.data(), c.markup.size(), &o, &r), TW_OK) << c.name;
  std::string out = r ? std::string(r->output, r->output_size) : std::string();
  tw_result_free(r);
  return out;
}

TEST(split_pairs, every_format_through_both_utf16_entries) {
  const std::vector<split_pair_case> cases = split_pair_cases();
  ASSERT_GE(cases.size(), 8u);
  for (const split_pair_case& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(convert_utf16(c, TW_FORMAT_TEXT), crlf(c.text)) << c.name;
#else
    EXPECT_EQ(convert_utf16(c, TW_FORMAT_TEXT), c.text) << c.name;
#endif
    EXPECT_EQ(convert_utf16(c, TW_FORMAT_ANSI), c.ansi) << c.name;
    // This entry's RTF has no title.
    std::string untitled = c.rtf;
    untitled.erase(untitled.find("{\\info{\\title Tintweave}}"), 25);
    EXPECT_EQ(convert_utf16(c, TW_FORMAT_RTF), untitled) << c.name;
    EXPECT_EQ(convert_utf16(c, TW_FORMAT_HTML), c.html) << c.name;

    EXPECT_EQ(convert_with_options(c, TW_FORMAT_TEXT), c.text) << c.name;
    EXPECT_EQ(convert_with_options(c, TW_FORMAT_ANSI), c.ansi) << c.name;
    EXPECT_EQ(convert_with_options(c, TW_FORMAT_RTF), c.rtf) << c.name;
    EXPECT_EQ(convert_with_options(c, TW_FORMAT_HTML), c.html) << c.name;
    EXPECT_EQ(runs_of(convert_with_options(c, TW_FORMAT_JSON)), c.runs) << c.name;
  }
}

}  // namespace
