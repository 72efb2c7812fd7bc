/*
 * Checks how a document becomes clipboard content: an HTML fragment without page markup, that
 * fragment wrapped in a page behind a header of offsets, and the RTF, HTML and text forms
 * together. Documents are built in memory with fill, so no clipboard or display is needed. The
 * offset test reads the header back through header_offset and cuts the string at the numbers
 * found.
 */
#include "clipboard/rich_copy.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "richtext/html_writer.hpp"
#include "tests/richtext/make_document.hpp"

namespace {

using namespace tintweave;
using richtext::testing::fill;
using richtext::testing::rendered;

// The number after `field:` in a clipboard HTML header.
std::size_t header_offset(const std::string& html, const std::string& field) {
  const std::size_t at = html.find("\r\n" + field + ":");
  EXPECT_NE(at, std::string::npos) << field;
  // The 3 skips the CR LF before the field and the colon after it; the number must fill exactly
  // ten digits.
  const std::string digits = html.substr(at + field.size() + 3, 10);
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << field << ": " << digits;
  return std::strtoull(digits.c_str(), nullptr, 10);
}

TEST(rich_copy, fragment_is_the_html_writers_content_without_the_page) {
  richtext::document doc;
  fill(doc, {{u"赤", rendered(cfe_bold, 0x0000FF)}, {u"😀\r<&>", rendered()}});
  const std::string fragment = clipboard::html_fragment(doc);
  for (const char* page_only : {"<!DOCTYPE", "<html", "<head", "<body"}) {
    EXPECT_EQ(fragment.find(page_only), std::string::npos) << page_only;
  }
  EXPECT_EQ(fragment.rfind("<div", 0), 0u) << fragment;
  EXPECT_EQ(fragment, richtext::write_html(doc, {.fragment = true}));
  EXPECT_NE(fragment.find("<b><span lang=\"ja\">赤</span></b>"), std::string::npos) << fragment;
  // The carriage return ends the paragraph, so its div closes right after the emoji.
  EXPECT_NE(fragment.find("😀</span></div>"), std::string::npos) << fragment;
  EXPECT_NE(fragment.find("&lt;&amp;&gt;"), std::string::npos) << fragment;
}

TEST(rich_copy, windows_html_format_offsets_point_at_the_page_and_the_fragment) {
  // The empty fragment needs equal start and end offsets. The last one shows that offsets count
  // UTF-8 bytes: it has 18 characters but 27 bytes.
  for (const std::string fragment : {"", "<b>x</b>", "<span>日本語 😀</span>"}) {
    const std::string html = clipboard::windows_html_format(fragment);
    SCOPED_TRACE(fragment);
    ASSERT_EQ(html.rfind("Version:0.9\r\n", 0), 0u);
    const std::size_t start_html = header_offset(html, "StartHTML");
    const std::size_t end_html = header_offset(html, "EndHTML");
    const std::size_t start_fragment = header_offset(html, "StartFragment");
    const std::size_t end_fragment = header_offset(html, "EndFragment");
    EXPECT_EQ(html.compare(start_html, 15, "<!DOCTYPE html>"), 0);
    // The end offset is one past the last byte, so no terminating NUL is counted.
    EXPECT_EQ(end_html, html.size());
    EXPECT_EQ(html.substr(start_fragment, end_fragment - start_fragment), fragment);
    EXPECT_EQ(html.substr(start_fragment - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(html.substr(end_fragment, 18), "<!--EndFragment-->");
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  }
}

TEST(rich_copy, holds_the_three_writers_outputs) {
  richtext::document doc;
  fill(doc, {{u"a\rb", rendered(cfe_italic)}});
  const clipboard::rich_copy copy = clipboard::make_rich_copy(doc);
  EXPECT_EQ(copy.rtf.rfind("{\\rtf1", 0), 0u);
  // The one italic run spans two paragraphs, so each gets its own tag pair.
  EXPECT_NE(copy.html_fragment.find("<i>a</i>"), std::string::npos) << copy.html_fragment;
  EXPECT_NE(copy.html_fragment.find("<i>b</i>"), std::string::npos) << copy.html_fragment;
#ifdef _WIN32
  EXPECT_EQ(copy.text, "a\r\nb");
#else
  EXPECT_EQ(copy.text, "a\nb");
#endif
}

}  // namespace
