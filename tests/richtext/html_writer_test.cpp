#include "richtext/html_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make_document.hpp"
#include "text/surrogates.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;
using testing::segment;

const std::string content_style =
    "font-family:Arial,'Liberation Sans',Helvetica,'MS UI Gothic','Yu Gothic','Hiragino Sans',"
    "'Noto Sans CJK JP',sans-serif;line-height:1.2";

TEST(richtext_html, writes_a_page_of_blocks_with_a_class_per_format) {
  char_format small = rendered(cfe_underline | cfe_strikeout | cfe_autocolor);
  small.yHeight = 250;
  char_format faced = rendered();
  faced.dwMask |= cfm_face;
  std::u16string_view(u"O'Neil\\<").copy(faced.szFaceName, 8);
  faced.yHeight = 205;
  char_format faceless = rendered();  // the first run's format again: its class again
  faceless.dwMask |= cfm_face;

  document doc;
  fill(doc, {{u"a<b>&\"'", rendered()},
             {u"B", rendered(cfe_bold)},
             {u"x", rendered(cfe_bold | cfe_italic, 0x0000FF)},
             {u"y\r\n\U0001F600\r", small},
             {u"z\u8D64 \u8D64  ", faced},
             {u"!", faceless}});
  EXPECT_EQ(write_html(doc, {"<T&C>"}),
            "<!DOCTYPE html>\n"
            "<html lang=\"en\">\n"
            "<head>\n"
            "<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>&lt;T&amp;C&gt;</title>\n"
            "<style>\n"
            ".content{" +
                content_style +
                "}\n"
                ".content>div{white-space:pre-wrap}\n"
                ".f0{color:#000000;font-size:14pt}\n"
                ".f1{color:#ff0000;font-size:14pt}\n"
                ".f2{font-size:12.5pt;text-decoration:underline line-through}\n"
                ".f3{color:#000000;font-size:10.25pt;font-family:'O\\'Neil\\\\\\3c '}\n"
                "</style>\n"
                "</head>\n"
                "<body>\n"
                "<div class=\"content\">\n"
                // Runs that differ in bold or italic alone share a span;
                // Japanese with the spaces between is one stretch.
                "<div><span class=f0>a&lt;b&gt;&amp;&quot;&#39;<b>B</b></span><span class=f1><b><i>x</i></b>"
                "</span><span class=f2>y</span></div>\n"
                "<div><span class=f2>\xF0\x9F\x98\x80</span></div>\n"
                "<div><span class=f3>z<span lang=ja>\xE8\xB5\xA4 \xE8\xB5\xA4</span>  </span>"
                "<span class=f0>!</span></div>\n"
                "</div>\n"
                "</body>\n"
                "</html>\n");
}

TEST(richtext_html, a_title_of_any_bytes_stays_valid_html) {
  const std::string page = write_html(document{}, {"a\x01\xFF\xC3\xA9\x1B<b>\n\v"});
  EXPECT_NE(page.find("<title>a\xE2\x90\x81\xEF\xBF\xBD\xC3\xA9\xE2\x90\x9B&lt;b&gt;\n\xE2\x90\x8B</title>"),
            std::string::npos)
      << page;
}

// The fragment, read without the page's <head>, names every style inline.
TEST(richtext_html, a_fragment_is_the_content_alone_with_inline_styles) {
  document doc;
  fill(doc, {{u"a b", rendered(cfe_autocolor | cfe_underline)}, {u"\r\n\u8D64", rendered(cfe_bold, 0x00FF00)}});
  EXPECT_EQ(
      write_html(doc, {.fragment = true}),
      "<div style=\"" + content_style +
          "\">\n"
          "<div style=\"white-space:pre-wrap\"><span style=\"font-size:14pt;text-decoration:underline\">a b</span>"
          "</div>\n"
          "<div style=\"white-space:pre-wrap\"><span style=\"color:#00ff00;font-size:14pt\"><b>"
          "<span lang=\"ja\">\xE8\xB5\xA4</span></b></span></div>\n"
          "</div>\n");
}

// The page and the fragment are the same content: with each class of the
// page's style sheet written out inline, the page's content is the fragment.
TEST(richtext_html, the_pages_classes_are_the_fragments_inline_styles) {
  char_format faced = rendered(cfe_underline);
  faced.dwMask |= cfm_face;
  std::u16string_view(u"O'Neil").copy(faced.szFaceName, 6);
  document doc;
  fill(doc, {{u"a  b\t", rendered()},
             {u"\u8D64\r\n", rendered(cfe_bold, 0x0000FF)},
             {u"\r\nc", rendered(cfe_underline | cfe_strikeout | cfe_italic)},
             {u"d\r\n", faced},
             {u"e", rendered()}});
  const std::string page = write_html(doc);
  std::string content = page.substr(page.find("<div class=\"content\">\n"));
  content = content.substr(0, content.size() - std::string_view("</body>\n</html>\n").size());
  content.replace(0, content.find('\n'), "<div style=\"" + content_style + "\">");
  for (std::size_t at = content.find("<div>"); at != std::string::npos; at = content.find("<div>", at)) {
    content.replace(at, 5, "<div style=\"white-space:pre-wrap\">");
  }
  std::size_t classes = 0;
  for (std::size_t rule = page.find("\n.f"); rule != std::string::npos; rule = page.find("\n.f", rule + 1)) {
    const std::size_t open = page.find('{', rule);
    const std::string name = page.substr(rule + 2, open - rule - 2);
    std::string style = page.substr(open + 1, page.find("}\n", open) - open - 1);
    for (std::size_t q = style.find('\''); q != std::string::npos; q = style.find('\'', q + 5))
      style.replace(q, 1, "&#39;");
    const std::string attribute = "class=" + name;
    for (std::size_t at = content.find(attribute); at != std::string::npos; at = content.find(attribute, at)) {
      content.replace(at, attribute.size(), "style=\"" + style + "\"");
    }
    ++classes;
  }
  for (std::size_t at = content.find("lang=ja"); at != std::string::npos; at = content.find("lang=ja", at)) {
    content.replace(at, 7, "lang=\"ja\"");
  }
  EXPECT_EQ(classes, 5u);
  EXPECT_EQ(content, write_html(doc, {.fragment = true}));
}

// A head is the document of its characters alone, whatever the cut parts:
// a run, a Japanese stretch and the spaces after it, a line and its break,
// a surrogate pair (within a run and across two), which it keeps whole.
TEST(richtext_html, a_head_is_written_as_the_document_of_its_characters) {
  const segment segments[] = {
      {u"ab ", rendered(cfe_bold)}, {u"\u8D64  x\r", rendered(0, 0x0000FF)}, {u"\U0001F600y\v", rendered(cfe_italic)},
      {u"\r\r", rendered()},        {u"c\xD83D", rendered(cfe_underline)},   {u"\xDE00&", rendered(cfe_strikeout)},
  };
  document doc;
  fill(doc, segments);
  const wide_view text = doc.text();
  EXPECT_EQ(write_html(doc, {.fragment = true, .length = text.size() + 1}), write_html(doc, {.fragment = true}));
  for (std::size_t n = 0; n < text.size(); ++n) {
    const bool parts_pair = n > 0 && is_high_surrogate(text[n - 1]) && is_low_surrogate(text[n]);
    const std::size_t kept = parts_pair ? n - 1 : n;
    std::vector<segment> head_segments;
    for (std::size_t at = 0; const segment& s : segments) {
      if (at < kept) head_segments.push_back({s.text.substr(0, kept - at), s.format});
      at += s.text.size();
    }
    document head;
    fill(head, head_segments);
    EXPECT_EQ(write_html(doc, {.fragment = true, .length = n}), write_html(head, {.fragment = true})) << n;
  }
}

// The blocks of one run of `text` in a fragment, without their spans.
std::string blocks_of(wide_view text) {
  document doc;
  fill(doc, {{text, rendered(cfe_autocolor)}});
  std::string html = write_html(doc, {.fragment = true});
  html = html.substr(html.find('\n') + 1);
  html.resize(html.size() - 7);  // </div>\n
  for (const std::string_view markup :
       {"<div style=\"white-space:pre-wrap\">", "<span style=\"font-size:14pt\">", "</span>"}) {
    for (std::size_t at = html.find(markup); at != std::string::npos; at = html.find(markup)) {
      html.replace(at, markup.size(), markup[1] == 'd' ? "[" : "");
    }
  }
  for (std::size_t at = html.find("</div>\n"); at != std::string::npos; at = html.find("</div>\n")) {
    html.replace(at, 7, "]");
  }
  return html;
}

// A block ends after each line of text; an empty line and a line ending in a
// break of its own stay inside one, and so does the document's last break,
// so that each break is one line feed in the text a browser reads.
TEST(richtext_html, keeps_spaces_and_tabs_and_writes_one_line_feed_a_break) {
  const std::pair<wide_view, std::string> cases[] = {
      {u"", ""},
      {u"a b", "[a b]"},
      {u" a  b\t\tc ", "[ a  b\t\tc ]"},
      {u"a\r\nb", "[a][b]"},
      {u"a\r\n", "[a<br>]"},
      {u"a\r\n\r\n", "[a][<br>]"},
      {u"\r\n", "[<br>]"},
      {u"\r\n\r\na", "[<br><br>a]"},
      {u"a\r\n\r\n\r\nb", "[a][<br><br>b]"},
      {u"a\vb\v", "[a<br>b<br>]"},
      {u"a\v\r\nb", "[a<br><br>b]"},
      {u"a\vb\r\nc", "[a<br>b][c]"},
      // The edges of the plain stretches the writer copies whole.
      {u"~\x7F \x1F~&", "[~\xE2\x90\xA1 \xE2\x90\x9F~&amp;]"},
      {u"a\fb", "[a<br style=\"page-break-before:always\">b]"},
      {u"a\u0085b",
       "[a\xEF\xBF\xBD"
       "b]"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(blocks_of(text), expected);
}

}  // namespace
}  // namespace tintweave::richtext
