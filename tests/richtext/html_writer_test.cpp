#include "richtext/html_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "make_document.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;

const std::string content_open =
    "<div style=\"font-family:Arial,'Liberation Sans',Helvetica,'MS UI Gothic','Yu Gothic','Hiragino Sans',"
    "'Noto Sans CJK JP',sans-serif;line-height:1.2\">\n";

TEST(richtext_html, writes_a_page_of_lines_and_styled_spans) {
  char_format small = rendered(cfe_underline | cfe_strikeout | cfe_autocolor);
  small.yHeight = 250;
  char_format faced = rendered();
  faced.dwMask |= cfm_face;
  std::u16string_view(u"O'Neil\\").copy(faced.szFaceName, 7);
  faced.yHeight = 205;

  document doc;
  fill(doc, {{u"a<b>&\"'", rendered()},
             {u"x", rendered(cfe_bold | cfe_italic, 0x0000FF)},
             {u"y\r\n\U0001F600\r", small},
             {u"z\u8D64", faced}});
  EXPECT_EQ(write_html(doc, {"<T&C>"}),
            "<!DOCTYPE html>\n"
            "<html lang=\"en\">\n"
            "<head>\n"
            "<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>&lt;T&amp;C&gt;</title>\n"
            "</head>\n"
            "<body>\n" +
                content_open +
                "<p style=\"margin:0\"><span style=\"color:#000000;font-size:14pt\">a&lt;b&gt;&amp;&quot;&#39;</span>"
                "<span style=\"color:#ff0000;font-size:14pt\"><b><i>x</i></b></span>"
                "<span style=\"font-size:12.5pt\"><u><s>y</s></u></span></p>\n"
                "<p style=\"margin:0\"><span style=\"font-size:12.5pt\"><u><s>\xF0\x9F\x98\x80</s></u></span></p>\n"
                "<p style=\"margin:0\">"
                "<span style=\"color:#000000;font-size:10.25pt;font-family:&#39;O\\&#39;Neil\\\\&#39;\">z</span>"
                "<span lang=\"ja\" style=\"color:#000000;font-size:10.25pt;font-family:&#39;O\\&#39;Neil\\\\&#39;\">"
                "\xE8\xB5\xA4</span></p>\n"
                "</div>\n"
                "</body>\n"
                "</html>\n");
}

TEST(richtext_html, a_title_of_any_bytes_stays_valid_html) {
  const std::string page = write_html(document{}, {"a\x01\xFF\xC3\xA9\x1B<b>\n"});
  EXPECT_NE(page.find("<title>a\xE2\x90\x81\xEF\xBF\xBD\xC3\xA9\xE2\x90\x9B&lt;b&gt;\n</title>"), std::string::npos)
      << page;
}

TEST(richtext_html, a_fragment_is_the_content_alone) {
  document doc;
  fill(doc, {{u"a", rendered(cfe_autocolor)}});
  EXPECT_EQ(write_html(doc, {.fragment = true}),
            content_open + "<p style=\"margin:0\"><span style=\"font-size:14pt\">a</span></p>\n</div>\n");
}

// The lines of one run of `text`, each <p>'s content without its spans.
std::string lines_of(wide_view text) {
  document doc;
  fill(doc, {{text, rendered(cfe_autocolor)}});
  std::string html = write_html(doc, {.fragment = true});
  html = html.substr(content_open.size(), html.size() - content_open.size() - 7);
  for (const std::string_view markup : {"<p style=\"margin:0\">", "<span style=\"font-size:14pt\">",
                                        "<span style=\"color:#000000;font-size:14pt\">", "</span></p>"}) {
    for (std::size_t at = html.find(markup); at != std::string::npos; at = html.find(markup)) {
      html.erase(at, markup.size());
    }
  }
  return html;
}

TEST(richtext_html, keeps_lines_spaces_and_tabs_without_css) {
  const std::string tab = "<span style=\"mso-tab-count:1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>";
  const std::pair<wide_view, std::string> cases[] = {
      {u"", "<br>\n"},  // the default format's line
      {u"a\r\n", "a\n<br>\n"},
      {u"a\r\n\r\nb", "a\n<br>\nb\n"},
      {u"a b", "a b\n"},
      {u" a  b ", "&nbsp;a &nbsp;b&nbsp;\n"},
      {u"a   \r\n  b", "a &nbsp;&nbsp;\n&nbsp; b\n"},
      {u"a\tb \t c", "a" + tab + "b " + tab + " c\n"},
      {u"a\vb \v", "a<br>b&nbsp;<br></span><br></p>\n"},
      {u"a\fb", "a<br style=\"page-break-before:always\">b\n"},
      {u"a\u0085 b", "a<br>&nbsp;b\n"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(lines_of(text), expected);
}

TEST(richtext_html, replaces_what_html_forbids_with_visible_characters) {
  const std::pair<wide_view, std::string> cases[] = {
      {u"\x01\x1F", "\xE2\x90\x81\xE2\x90\x9F\n"},  // control pictures
      {std::u16string_view(u"\0", 1), "\xE2\x90\x80\n"},
      {u"\x7F", "\xE2\x90\xA1\n"},
      {u"\x80\x9F", "\xEF\xBF\xBD\xEF\xBF\xBD\n"},                            // C1
      {u"\uFDD0\uFFFE\U0001FFFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n"},  // noncharacters
      {u"\xD800x\xDC00", "\xEF\xBF\xBDx\xEF\xBF\xBD\n"},                      // lone surrogates
      {u"\u00A0\u2028\U0010FFFD", "\xC2\xA0\xE2\x80\xA8\xF4\x8F\xBF\xBD\n"},  // allowed as they are
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(lines_of(text), expected);
}

}  // namespace
}  // namespace tintweave::richtext
