#include "richtext/html_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make_document.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;

// What a browser would make of one stretch of text in the page body.
struct styled_text {
  std::string span_style;  // the enclosing span's style attribute, decoded
  std::string effects;     // enclosing b, i, u and s elements, outermost first
  std::string text;        // decoded; <br> read as "\n"
  bool operator==(const styled_text&) const = default;
};

std::ostream& operator<<(std::ostream& out, const styled_text& t) {
  return out << "{" << t.span_style << " | " << t.effects << " | " << t.text << "}";
}

std::string decode_entities(std::string_view s) {
  static const std::pair<std::string_view, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool matched = false;
    for (const auto& [name, c] : entities) {
      if (s.substr(i, name.size()) == name) {
        out += c;
        i += name.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      EXPECT_NE(s[i], '&') << "unknown entity in " << s;
      out += s[i++];
    }
  }
  return out;
}

// A small reader for the pages the writer makes: it checks that elements
// nest, that no raw '<', '>', '&' or quote appears in text, and returns the texts
// of the body with the formatting around them, one entry per span.
std::vector<styled_text> read_page(const std::string& page, std::string& title) {
  const std::string doctype = "<!DOCTYPE html>\n";
  EXPECT_EQ(page.substr(0, doctype.size()), doctype);
  std::vector<styled_text> texts;
  std::vector<std::string> open;  // element names
  std::string span_style;
  for (std::size_t i = doctype.size(); i < page.size();) {
    if (page[i] != '<') {
      const std::size_t end = page.find('<', i);
      const std::string_view raw = std::string_view(page).substr(i, end - i);
      // Quotes too, so the same escaping serves attribute values.
      EXPECT_EQ(raw.find_first_of(">\"'"), std::string_view::npos) << raw;
      const std::string text = decode_entities(raw);
      if (!open.empty() && open.back() == "title") title += text;
      if (!span_style.empty() && !texts.empty()) texts.back().text += text;
      i = end;
      continue;
    }
    const std::size_t end = page.find('>', i);
    EXPECT_NE(end, std::string::npos);
    const std::string tag = page.substr(i + 1, end - i - 1);
    i = end + 1;
    const std::string name = tag.substr(0, tag.find(' '));
    if (name == "br") {
      EXPECT_FALSE(span_style.empty()) << "<br> outside a span";
      if (!texts.empty()) texts.back().text += '\n';
    } else if (name == "meta") {
      EXPECT_EQ(tag, "meta charset=\"utf-8\"");
    } else if (name[0] == '/') {
      EXPECT_FALSE(open.empty());
      if (open.empty()) return texts;
      EXPECT_EQ(open.back(), name.substr(1)) << "closes <" << open.back() << ">";
      if (name == "/span") span_style.clear();
      open.pop_back();
    } else {
      open.push_back(name);
      if (name == "span") {
        const std::string prefix = "span style=\"";
        EXPECT_EQ(tag.substr(0, prefix.size()), prefix);
        span_style = decode_entities(tag.substr(prefix.size(), tag.size() - prefix.size() - 1));
        texts.push_back({span_style, "", ""});
      } else if (name.size() == 1 && std::string_view("bius").find(name[0]) != std::string_view::npos) {
        EXPECT_FALSE(span_style.empty()) << "<" << name << "> outside a span";
        if (!texts.empty()) texts.back().effects += name;
      }
    }
  }
  EXPECT_TRUE(open.empty()) << open.size() << " elements left open, the innermost " << open.back();
  return texts;
}

TEST(richtext_html, writes_a_page_of_styled_spans_with_escaped_text) {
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
             {u"\u8D64", faced}});
  std::string title;
  const std::vector<styled_text> texts = read_page(write_html(doc, "<T&C>"), title);

  EXPECT_EQ(title, "<T&C>");
  const std::vector<styled_text> expected = {
      {"color:#000000;font-size:14pt", "", "a<b>&\"'"},
      {"color:#ff0000;font-size:14pt", "bi", "x"},
      {"font-size:12.5pt", "us", "y\n\xF0\x9F\x98\x80\n"},
      {"color:#000000;font-size:10.25pt;font-family:'O\\'Neil\\\\'", "", "\xE8\xB5\xA4"},
  };
  EXPECT_EQ(texts, expected);
}

TEST(richtext_html, writes_an_empty_document_as_a_complete_page) {
  std::string title;
  const std::string page = write_html(document{});
  EXPECT_TRUE(read_page(page, title).empty());
  EXPECT_EQ(title, "Tintweave");
  EXPECT_NE(page.find("<body>"), std::string::npos);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

}  // namespace
}  // namespace tintweave::richtext
