// Writes the HTML of a table of documents for check_html.py, which reads
// them with an HTML5 parser and in a browser: for each, NAME.html (the
// page), NAME.fragment.html (the clipboard's fragment in a bare page),
// NAME.txt (the text output) and NAME.json, the document itself (its UTF-16
// units and each unit's format).
// Usage: html_pages DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>

#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "make_document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/text_writer.hpp"

namespace {

using namespace tintweave;
using namespace tintweave::richtext;

std::string json_of(const document& doc) {
  std::string units;
  std::string formats;
  for (std::size_t i = 0; i < doc.length(); ++i) {
    const char_format& f = doc.format_at(i);
    const char* sep = i ? "," : "";
    units += sep + std::to_string(doc.text()[i]);
    formats += sep;
    formats += "[" + std::to_string((f.dwEffects & cfe_bold) != 0) + "," +
               std::to_string((f.dwEffects & cfe_italic) != 0) + "," +
               std::to_string((f.dwEffects & cfe_underline) != 0) + "," +
               std::to_string((f.dwEffects & cfe_strikeout) != 0) + "," +
               std::to_string(f.dwEffects & cfe_autocolor ? -1 : static_cast<long>(f.crTextColor)) + "," +
               std::to_string(f.yHeight) + "]";
  }
  return "{\"units\":[" + units + "],\"formats\":[" + formats + "]}\n";
}

// Every control character class, a NUL inside, and noncharacters.
constexpr char16_t controls[] = u"\x01\x0B\x0C\x1F\x7F\u0085\u0080 <u>x\x1B]0;t\x07</u>\0\t|\uFFFE\uFDD0.";

struct page_case {
  const char* name;
  wide_view markup;
};

const page_case cases[] = {
    {"sample", sample_document},
    {"japanese",
     u"<b>\u3072\u3089\u304C\u306A</b>\u30AB\u30BF\u30AB\u30CA\u6F22\u5B57<font color=\"blue\">"
     u"\uFF21\uFF22\uFF23\uFF01</font>\u3000<u>\U00020B9F</u>"},
    {"emoji", u"<i>\U0001F600</i> and <s>\U0001F468\u200D\U0001F469</s>\U0001F44D\U0001F3FD"},
    {"breaks", u"a\r\nb\rc\nd\r\n\r\n<b>e\r\n</b><font color=\"red\">\r\n</font>\r"},
    {"empty", u""},
    {"controls", wide_view(controls, std::size(controls) - 1)},
    {"spaces", u"  lead  <b>both  </b> \ttab\t\t<i> end </i>  \r\n \r\n\t"},
    {"lines", u"one\r\n\r\n  two\tthree  \r\n<u><s>\t</s></u>\r\n\r\n\r\n<i>four</i> \r\n\r\n"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: html_pages DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  const auto save = [&](const std::string& name, const document& doc) {
    std::ofstream(dir + "/" + name + ".html", std::ios::binary) << write_html(doc, {name});
    std::ofstream(dir + "/" + name + ".fragment.html", std::ios::binary)
        << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" << name
        << "</title>\n</head>\n<body>\n"
        << write_html(doc, {.fragment = true}) << "</body>\n</html>\n";
    std::ofstream(dir + "/" + name + ".txt", std::ios::binary) << write_text(doc, line_end::lf);
    std::ofstream(dir + "/" + name + ".json", std::ios::binary) << json_of(doc);
  };
  for (const page_case& c : cases) {
    document doc;
    null_console quiet;
    convert_markup(wide_string(c.markup), doc, quiet);
    save(c.name, doc);
  }
  // A surrogate pair whose halves differ in format: two U+FFFD, each in its run's format.
  document split;
  testing::fill(split, {{u"a\xD83D", testing::rendered()},
                        {u"\xDE00"
                         u"b",
                         testing::rendered(cfe_bold, 0xFF0000)}});
  save("split-pair", split);
  return 0;
}
