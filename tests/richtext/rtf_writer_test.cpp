#include "richtext/rtf_writer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "make_document.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;

TEST(richtext_rtf, writes_a_small_document_exactly) {
  document doc;
  fill(doc, {{u"a\u8D64", rendered()}, {u"\U0001F600", rendered(cfe_bold, 0x0000FF)}, {u"\r\n{\\}", rendered()}});
  EXPECT_EQ(write_rtf(doc),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
            "{\\fonttbl{\\f0\\fnil\\fcharset1;}}\n"
            "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
            "\\pard\\plain\\fs28\\cf1 a\\u-29340\\'3f\\cf2\\b\\u-10179\\'3f\\u-8704\\'3f\\cf1\\b0\\par\n"
            "\\{\\\\\\}\n"
            "}\n");
}

// Pure ASCII and balanced braces, skipping escaped characters.
void expect_ascii_and_balanced(const std::string& rtf) {
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const auto c = static_cast<unsigned char>(rtf[i]);
    ASSERT_LT(c, 0x80u) << "byte " << i;
    if (c == '\\') {
      ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      ASSERT_GT(depth, 0) << "unbalanced '}' at byte " << i;
      if (--depth == 0) {
        EXPECT_EQ(i, rtf.size() - 2) << "the group closes before the end";
      }
    }
  }
  EXPECT_EQ(depth, 0);
}

TEST(richtext_rtf, stays_ascii_and_balanced_for_awkward_text_and_faces) {
  char_format faced = rendered(cfe_underline | cfe_strikeout, 0x00FF00);
  std::u16string_view(u"Fa{c}e;\\\u00E9").copy(faced.szFaceName, 9);
  faced.bCharSet = 128;
  faced.dwMask |= cfm_face;
  document doc;
  fill(doc, {{u"}{\\\t\x01\x7F\u00FF\uFFFF\xD800", rendered(cfe_italic)},
             {u"x}\r\n\U0010FFFF", faced},
             {u"{{", rendered(cfe_autocolor)}});
  const std::string rtf = write_rtf(doc);
  expect_ascii_and_balanced(rtf);
  EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset128 Fa\\{c\\}e\\'3b\\\\\\u233\\'3f;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\u-1\\'3f\\u-10240\\'3f"), std::string::npos) << "U+FFFF and a lone surrogate";
}

TEST(richtext_rtf, writes_heights_as_half_points) {
  const std::pair<std::int32_t, const char*> sizes[] = {{280, "\\fs28"}, {200, "\\fs20"}, {205, "\\fs21"}, {0, "\\fs1"}};
  for (const auto& [twips, expected] : sizes) {
    char_format f = rendered();
    f.yHeight = twips;
    document doc;
    fill(doc, {{u"x", f}});
    EXPECT_NE(write_rtf(doc).find(std::string(expected) + "\\cf1 x"), std::string::npos) << twips << " twips";
  }
}

// Runs a shell command; true when it exits with status 0.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::filesystem::path temp_file(const char* extension) {
  return std::filesystem::temp_directory_path() /
         ("tintweave_richtext_" + std::to_string(std::random_device{}()) + extension);
}

// An RTF reader that is not ours reads back the text and the effects.
TEST(richtext_rtf, reads_back_in_pandoc) {
  const std::filesystem::path rtf_path = temp_file(".rtf");
  const std::filesystem::path html_path = temp_file(".html");
  const auto quoted = [](const std::filesystem::path& p) {
    std::string q(1, '"');
    q += p.string();
    q += '"';
    return q;
  };
  if (!run("pandoc --version > " + quoted(html_path) + " 2>&1")) {
    std::filesystem::remove(html_path);
    GTEST_SKIP() << "pandoc is not on PATH";
  }

  document doc;
  fill(doc, {{u"plain ", rendered()},
             {u"bold", rendered(cfe_bold)},
             {u" ", rendered()},
             {u"italic", rendered(cfe_italic, 0x0000FF)},
             {u" ", rendered()},
             {u"strike", rendered(cfe_strikeout)},
             {u"\r\n\u8D64\u7DD1 {x}\\y", rendered()}});
  std::ofstream(rtf_path, std::ios::binary) << write_rtf(doc);
  ASSERT_TRUE(run("pandoc -f rtf -t html -o " + quoted(html_path) + " " + quoted(rtf_path)));
  std::ostringstream read;
  read << std::ifstream(html_path, std::ios::binary).rdbuf();
  std::filesystem::remove(rtf_path);
  std::filesystem::remove(html_path);

  const std::string html = read.str();
  for (const char* expected : {"<p>plain <strong>bold</strong> <em>italic</em> <del>strike</del></p>",
                               "<p>\xE8\xB5\xA4\xE7\xB7\x91 {x}\\y</p>"}) {
    EXPECT_NE(html.find(expected), std::string::npos) << "expected " << expected << " in\n" << html;
  }
}

}  // namespace
}  // namespace tintweave::richtext
