// The caret's alignment rests on display_width's table: held here to
// libutf8proc, code point by code point, but for the differences listed.

#include "diagnose/display_width.hpp"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdio>
#include <string>

#include "text/surrogates.hpp"
#include "text/visible_text.hpp"

namespace {

using tintweave::diagnose::display_width;

// Where the table differs from utf8proc on purpose.
struct deliberate_difference {
  const char* what;
  const char* why;
  bool (*covers)(char32_t c);
  int width;  // the table's; -1 for any
};

const deliberate_difference differences[] = {
    {"spacing combining marks that utf8proc counts as no cell",
     "a spacing mark takes a cell of its own: glibc's wcwidth and the terminals that follow it count one",
     [](char32_t c) {
       return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_MC &&
              utf8proc_charwidth(static_cast<utf8proc_int32_t>(c)) == 0;
     },
     1},
    {"code points that utf8proc's Unicode leaves unassigned",
     "no character to measure: the table gives them their neighbours' width, so that one assigned later most "
     "likely fits, and a newer Unicode than utf8proc's may already assign them",
     [](char32_t c) { return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CN; }, -1},
};

std::string hex(char32_t c) {
  char text[12];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Every code point that an excerpt measures: all but a tab and those hidden
// in messages, which it shows by their code.
TEST(display_width, agrees_with_utf8proc_but_for_the_listed_differences) {
  std::size_t covered[std::size(differences)] = {};
  std::string disagreements;
  std::size_t count = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c == U'\t' || tintweave::is_surrogate(c) || tintweave::is_hidden_in_messages(c)) continue;
    int expected = utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
    for (std::size_t i = 0; i < std::size(differences); ++i) {
      if (differences[i].covers(c)) {
        ++covered[i];
        expected = differences[i].width < 0 ? display_width(c) : differences[i].width;
        break;
      }
    }
    if (display_width(c) != expected && ++count <= 20) {
      disagreements +=
          hex(c) + ": " + std::to_string(display_width(c)) + " cells, not " + std::to_string(expected) + "\n";
    }
  }
  EXPECT_EQ(count, 0u) << disagreements;
  for (std::size_t i = 0; i < std::size(differences); ++i) {
    EXPECT_GT(covered[i], 0u) << differences[i].what << ": covers nothing any more (" << differences[i].why << ")";
  }
}

}  // namespace
