// The sample document rendered into the portable document: text and formats
// read back run by run.
#include <gtest/gtest.h>

#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "richtext/document.hpp"
#include "tests/support/test_text.hpp"

namespace {

using namespace tintweave;

struct expected_run {
  const char* text;  // UTF-8, breaks as the document stores them ('\r')
  std::uint32_t effects;
  colorref color;
};

TEST(sample_rendering, document_runs) {
  richtext::document doc;
  null_console out;
  convert_markup(wide_string(sample_document), doc, out);

  // A colorref keeps red in its lowest byte, so 0x0000FF is red, not blue.
  constexpr colorref red = 0x0000FF, green = 0x008000, black = 0;
  constexpr std::uint32_t b = cfe_bold, i = cfe_italic, u = cfe_underline, s = cfe_strikeout;
  // Each entry differs from the one before it in effects or colour, which is what splits the runs:
  // "italic" and its break share one run, but the break after "bold-italic-underline" stands alone
  // because bold has ended there while italic and underline go on.
  const expected_run expected[] = {
      {"0", 0, black},
      {"\u8D64", s, red},
      {"\u7DD1", s, green},
      {"\u8D64", s, red},
      {"\uFF01", s | b, red},
      {"\r", 0, red},
      {"italic\r", i, red},
      {"italic-underline\r", i | u, red},
      {"bold-italic-underline", i | u | b, red},
      {"\r", i | u, red},
      {"\r", 0, red},
      {"1\r", 0, black},
  };
  const auto runs = doc.runs();
  // Must end the test on a mismatch, since the loop indexes expected by the run's number.
  ASSERT_EQ(runs.size(), std::size(expected));
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const auto& run = runs[k];
    EXPECT_EQ(tintweave::testing::u8(doc.text().substr(run.start, run.length)), expected[k].text) << "run " << k;
    // The mask takes in cfe_autocolor, which no entry lists, so a run whose colour is still
    // automatic fails even where black is expected.
    EXPECT_EQ(run.format.dwEffects & (b | i | u | s | cfe_autocolor), expected[k].effects) << "run " << k;
    EXPECT_EQ(run.format.crTextColor, expected[k].color) << "run " << k;
    EXPECT_EQ(run.format.yHeight, 280) << "run " << k;
    EXPECT_EQ(run.format.bCharSet, 1u) << "run " << k;
  }
  EXPECT_EQ(doc.length(), 55u) << "the last run starts at 53, as the trace says, and holds 1 and a break";
}

}  // namespace
