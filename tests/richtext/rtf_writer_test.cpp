#include "richtext/rtf_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "make_document.hpp"
#include "tests/support/rtf_check.hpp"

namespace tintweave::richtext {
namespace {

using testing::fill;
using testing::rendered;

TEST(richtext_rtf, writes_a_small_document_exactly) {
  document doc;
  fill(doc, {{u"a\u8D64", rendered()}, {u"\U0001F600", rendered(cfe_bold, 0x0000FF)}, {u"\r\n{\\}", rendered()}});
  EXPECT_EQ(write_rtf(doc, {.title = "notes"}),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1041\n"
            "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial{\\*\\falt Liberation Sans};}"
            "{\\f1\\fswiss\\fcharset128 MS UI Gothic;}}\n"
            "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
            "{\\*\\generator Tintweave;}{\\info{\\title notes}}\n"
            "\\viewkind4\\uc1\\pard\\plain\\langfe1041\\dbch\\af1\\loch"
            "\\fs28\\cf1 a\\f1\\lang1041\\u-29340\\'3f\\f0\\lang1033\\cf2\\b\\u-10179\\'3f\\u-8704\\'3f\\cf1\\b0\\par\n"
            "\\{\\\\\\}\\par\n"
            "}\n");
}

TEST(richtext_rtf, names_no_japanese_font_or_language_where_there_is_no_japanese) {
  document doc;
  fill(doc, {{u"plain", rendered(cfe_autocolor)}});
  EXPECT_EQ(write_rtf(doc),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\n"
            "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial{\\*\\falt Liberation Sans};}}\n"
            "{\\colortbl;}\n"
            "{\\*\\generator Tintweave;}\n"
            "\\viewkind4\\uc1\\pard\\plain\\fs28 plain\\par\n"
            "}\n");
}

// The body after the state set at its start, up to the final \par, for one
// run of `text`.
std::string body_of(wide_view text) {
  document doc;
  fill(doc, {{text, rendered(cfe_autocolor)}});
  std::string rtf = write_rtf(doc);
  std::size_t start = rtf.find("\\pard\\plain") + 11;
  for (const std::string_view state : {"\\langfe1041\\dbch\\af1\\loch", "\\fs28", " "}) {
    if (rtf.compare(start, state.size(), state) == 0) start += state.size();
  }
  return rtf.substr(start, rtf.rfind("\\par\n}") - start);
}

TEST(richtext_rtf, writes_controls_as_control_words_and_fallbacks_that_old_readers_can_show) {
  const std::pair<wide_view, const char*> cases[] = {
      {u"a\tb", "a\\tab b"},
      {u"a\vb", "a\\line b"},
      {u"a\fb", "a\\page b"},
      {u"a\rb\r", "a\\par\nb\\par\n"},
      // Characters that are no text: control pictures, U+FFFD.
      {u"\x01\x1F\x7F", "\\u9217\\'3f\\u9247\\'3f\\u9249\\'3f"},
      {u"\u0085\uFFFE", "\\u-3\\'3f\\u-3\\'3f"},
      {u"\u00E9\u20AC\u0178\u0100", "\\u233\\'e9\\u8364\\'80\\u376\\'9f\\u256\\'3f"},
      {u"\U0001F600", "\\u-10179\\'3f\\u-8704\\'3f"},
      // Japanese stretches: full-width forms fall back to ASCII.
      {u"\uFF01\uFF41\u3000\u3042", "\\f1\\lang1041\\fs28\\u-255\\'21\\u-191\\'61\\u12288\\'20\\u12354\\'3f"},
      {u"x\u8D64\U00020000y", "x\\f1\\lang1041\\u-29340\\'3f\\u-10176\\'3f\\u-9216\\'3f\\f0\\lang1033 y"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(body_of(text), expected);
}

// Plain stretches are copied several units at a time: a unit that is not
// plain must stop the copy wherever it falls in such a group.
TEST(richtext_rtf, stops_a_plain_stretch_at_any_unit_that_is_not_plain_wherever_it_falls) {
  const std::pair<char16_t, std::string> specials[] = {
      {u'\\', "\\\\"},
      {u'{', "\\{"},
      {u'}', "\\}"},
      {u'\t', "\\tab"},
      {u'\r', "\\par\n"},
      {u'\x1F', "\\u9247\\'3f"},
      {u'\x7F', "\\u9249\\'3f"},
      {u'\u0080', "\\u-3\\'3f"},
      {u'\u00FF', "\\u255\\'ff"},
      {u'\uA000', "\\u-24576\\'3f"},
  };
  constexpr std::size_t length = 20;
  for (const auto& [special, written] : specials) {
    for (std::size_t at = 0; at < length; ++at) {
      std::u16string text(at, u'a');
      text += special;
      text.append(length - at - 1, u'~');
      // A control word takes a space before the text after it.
      const std::string gap = written == "\\tab" && at + 1 < length ? " " : "";
      EXPECT_EQ(body_of(text), std::string(at, 'a') + written + gap + std::string(length - at - 1, '~'))
          << "unit " << static_cast<int>(special) << " at " << at;
    }
  }
}

// Each unit's \uN is made on its first use and copied after: every unit
// outside Japanese that is written as itself, once in a random order and
// once in order, comes out as its own signed value each time.
TEST(richtext_rtf, writes_each_unit_as_its_own_value_on_first_use_and_after) {
  std::u16string units;
  for (const auto& [first, last] : {std::pair{0xA0, 0x2FFF}, {0xA000, 0xD7FF}, {0xE000, 0xF8FF}}) {
    for (int c = first; c <= last; ++c) units += static_cast<char16_t>(c);
  }
  std::u16string text = units;
  std::shuffle(text.begin(), text.end(), std::mt19937(7));
  text += units;

  const std::string body = body_of(text);
  std::size_t at = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string expected = "\\u" + std::to_string(static_cast<std::int16_t>(text[i])) + "\\'";
    ASSERT_EQ(body.compare(at, expected.size(), expected), 0)
        << "unit " << static_cast<int>(text[i]) << " (" << i << " of " << text.size() << ") read "
        << body.substr(at, expected.size());
    at += expected.size() + 2;  // and the fallback byte's two hex digits
  }
  EXPECT_EQ(at, body.size());
}

TEST(richtext_rtf, ends_with_one_more_par_so_the_last_break_and_an_empty_document_are_read_back) {
  EXPECT_EQ(body_of(u""), "");
  EXPECT_EQ(body_of(u"a\r\n"), "a\\par\n");
  EXPECT_EQ(body_of(u"\r\n\r\n"), "\\par\n\\par\n");
  EXPECT_NE(write_rtf(document{}).find("\\pard\\plain\\par\n}\n"), std::string::npos);
}

// A copy goes without the last \par: a paste takes each for a break.
TEST(richtext_rtf, a_copy_ends_with_the_last_line_and_no_par_more) {
  const std::pair<wide_view, const char*> cases[] = {
      {u"a", "\\fs28 a}\n"},
      {u"a\r\n", "\\fs28 a\\par\n}\n"},
      {u"", "\\pard\\plain}\n"},
  };
  for (const auto& [text, end] : cases) {
    document doc;
    if (!text.empty()) fill(doc, {{text, rendered(cfe_autocolor)}});
    rtf_options options;
    options.end_par = false;
    EXPECT_TRUE(write_rtf(doc, options).ends_with(end)) << write_rtf(doc, options);
  }
}

TEST(richtext_rtf, escapes_the_title) {
  document doc;
  const std::string rtf = write_rtf(doc, {.title = "a{b}\\ \xC3\xA9\n;\xFF"});
  EXPECT_NE(rtf.find("{\\*\\generator Tintweave;}{\\info{\\title a\\{b\\}\\\\ \\u233\\'e9\\u10\\'3f;\\u-3\\'3f}}"),
            std::string::npos)
      << rtf;
}

TEST(richtext_rtf, stays_ascii_and_balanced_for_awkward_text_and_faces) {
  char_format faced = rendered(cfe_underline | cfe_strikeout, 0x00FF00);
  std::u16string_view(u"Fa{c}e;\\\u00E9").copy(faced.szFaceName, 9);
  faced.bCharSet = 128;
  faced.dwMask |= cfm_face;
  document doc;
  fill(doc, {{u"}{\\\t\x01\x7F\u00FF\uFFFF\xD800", rendered(cfe_italic)},
             {u"x}\r\n\U0010FFFF\u00E9", faced},
             {u"{{", rendered(cfe_autocolor)}});
  const std::string rtf = write_rtf(doc, {.title = "}{\\"});
  EXPECT_EQ(tintweave::testing::rtf_fault(rtf), "");
  EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset128 Fa\\{c\\}e\\'3b\\\\\\u233\\'e9;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\u-3\\'3f\\u-3\\'3f"), std::string::npos) << "U+FFFF and a lone surrogate";
  EXPECT_NE(rtf.find("\\u233\\'3f"), std::string::npos) << "no Windows-1252 fallback in a Shift-JIS font";
}

TEST(richtext_rtf, separates_text_from_the_control_word_before_it_even_at_the_start) {
  char_format twelve_points = rendered(cfe_autocolor);
  twelve_points.yHeight = 240;
  document doc;
  fill(doc, {{u"abc", twelve_points}});
  EXPECT_NE(write_rtf(doc).find("\\pard\\plain abc\\par"), std::string::npos) << write_rtf(doc);
}

// Streamed, the RTF is the same bytes in pieces far smaller than the whole:
// a long plain run crosses the writer's slices and pieces, and an escape or
// a character beyond ASCII may fall at any of their edges.
TEST(richtext_rtf, streams_the_same_bytes_in_bounded_pieces) {
  std::u16string long_run(700'000, u'a');
  for (std::size_t i = 0; i < long_run.size(); i += 16'383) long_run[i] = i % 2 ? u'{' : u'\u8D64';
  document doc;
  fill(doc, {{long_run, rendered(cfe_bold, 0x0000FF)}, {u"\r\n", rendered()}, {long_run, rendered(cfe_italic)}});
  const std::string whole = write_rtf(doc, {.title = "t"});
  std::string joined;
  std::size_t pieces = 0;
  std::size_t largest = 0;
  write_rtf(doc, {.title = "t"}, [&](std::string_view piece) {
    joined += piece;
    ++pieces;
    largest = std::max(largest, piece.size());
  });
  EXPECT_EQ(joined, whole);
  EXPECT_GT(pieces, 4u);
  EXPECT_LE(largest, std::size_t{1} << 19) << "the whole is " << whole.size() << " bytes";
}

TEST(richtext_rtf, writes_heights_as_half_points) {
  const std::pair<std::int32_t, const char*> sizes[] = {
      {280, "\\fs28"}, {200, "\\fs20"}, {205, "\\fs21"}, {0, "\\fs1"}};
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
