// The document formats the end of its text, all the renderer formats, on a
// path of its own, and inserts a run there in one call; every other
// selection takes the general path. Random operations, weighted toward the
// renderer's, must leave a document on those paths equal to one that takes
// the general path, step by step, for everything.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "make_document.hpp"
#include "richtext/document.hpp"

namespace tintweave::richtext {

struct document_paths {
  static void general_only(document& doc) { doc.tail_path_ = false; }
};

namespace {

using testing::rendered;

char_format with_face(const char16_t* face) {
  char_format f{};
  f.dwMask = cfm_face;
  std::char_traits<char16_t>::copy(f.szFaceName, face, std::char_traits<char16_t>::length(face));
  return f;
}

// Changes that leave a format as it is, change part of it, or all of it.
std::vector<char_format> changes() {
  std::vector<char_format> out = {rendered(),
                                  rendered(cfe_bold),
                                  rendered(cfe_bold | cfe_italic, 0x0000FF),
                                  rendered(cfe_underline | cfe_strikeout, 0x00FF00),
                                  rendered(cfe_autocolor),
                                  with_face(u"Arial"),
                                  with_face(u"")};
  char_format bold_only{};
  bold_only.dwMask = cfm_bold;
  bold_only.dwEffects = cfe_bold | cfe_italic;  // italic is not in the mask: ignored
  out.push_back(bold_only);
  char_format size_only{};
  size_only.dwMask = cfm_size | cfm_charset;
  size_only.yHeight = 300;
  size_only.bCharSet = 128;
  out.push_back(size_only);
  char_format nothing{};  // an empty mask changes nothing
  out.push_back(nothing);
  // The same colour, once leaving bold as it is and once clearing it: the
  // two must not be taken for one change.
  char_format colour_only{};
  colour_only.dwMask = cfm_color;
  colour_only.crTextColor = 0x0000FF;
  out.push_back(colour_only);
  char_format colour_not_bold = colour_only;
  colour_not_bold.dwMask |= cfm_bold;
  out.push_back(colour_not_bold);
  return out;
}

void expect_equal(const document& tail, const document& general, int step) {
  ASSERT_EQ(tail.text(), general.text()) << "step " << step;
  ASSERT_EQ(tail.selection().cpMin, general.selection().cpMin) << "step " << step;
  ASSERT_EQ(tail.selection().cpMax, general.selection().cpMax) << "step " << step;
  ASSERT_EQ(tail.default_format(), general.default_format()) << "step " << step;
  const std::vector<format_run> a = tail.runs();
  const std::vector<format_run> b = general.runs();
  ASSERT_EQ(a.size(), b.size()) << "step " << step;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].start, b[i].start) << "step " << step << ", run " << i;
    ASSERT_EQ(a[i].length, b[i].length) << "step " << step << ", run " << i;
    ASSERT_EQ(a[i].format, b[i].format) << "step " << step << ", run " << i;  // whole normalised records
    if (i > 0) {
      ASSERT_FALSE(same_format(a[i - 1].format, a[i].format)) << "step " << step << ", run " << i;
    }
  }
}

TEST(richtext_document_paths, the_tail_path_equals_the_general_path_on_random_operations) {
  const std::vector<char_format> formats = changes();
  const wide_view pieces[] = {u"a", u"bc", u"\r\n", u"\r", u"\n", u"\u8D64", u"\U0001F600", u""};
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 random(seed);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const auto any_format = [&] { return formats[pick(formats.size())]; };
    document tail;
    document general;
    document_paths::general_only(general);
    const auto both = [&](auto&& operation) {
      operation(tail);
      operation(general);
    };
    for (int step = 0; step < 3000; ++step) {
      const auto length = static_cast<std::int32_t>(tail.length());
      wide_string text;
      for (std::size_t n = pick(4); n > 0; --n) text += pieces[pick(std::size(pieces))];
      const char_format format = any_format();
      switch (pick(12)) {
        case 0:
          if (pick(10) == 0) both([&](document& d) { d.set_text(text); });
          break;
        case 1:
          if (pick(5) == 0) both([&](document& d) { d.set_default_format(format); });
          break;
        case 2: {  // any selection, formatted
          const char_range range{static_cast<std::int32_t>(pick(static_cast<std::size_t>(length) + 3)) - 1,
                                 static_cast<std::int32_t>(pick(static_cast<std::size_t>(length) + 3)) - 1};
          both([&](document& d) {
            d.set_selection(range);
            d.set_selection_format(format);
          });
          break;
        }
        case 3: {  // a tail that starts in an earlier run or at the start of the last
          const auto from = static_cast<std::int32_t>(pick(static_cast<std::size_t>(length) + 1));
          both([&](document& d) {
            d.set_selection({from, -1});
            d.set_selection_format(format);
          });
          break;
        }
        case 4:  // the renderer's run, step by step
          both([&](document& d) {
            d.set_selection({length, length});
            d.replace_selection(text);
            d.set_selection({length, -1});
            d.set_selection_format(format);
          });
          break;
        default: {  // the renderer's run in one call, which the general document takes step by step
          if (length > 0 && pick(20) == 0) {  // short of the end: the steps, and text goes in only at the end
            EXPECT_THROW(tail.insert_run(length - 1, text, format), std::logic_error) << "step " << step;
            EXPECT_THROW(general.insert_run(length - 1, text, format), std::logic_error) << "step " << step;
            break;
          }
          const std::int32_t end = tail.insert_run(length, text, format);
          ASSERT_EQ(general.insert_run(length, text, format), end) << "step " << step;
          ASSERT_EQ(static_cast<std::size_t>(end), tail.length()) << "step " << step;
        }
      }
      expect_equal(tail, general, step);
      if (::testing::Test::HasFatalFailure()) FAIL() << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace tintweave::richtext
