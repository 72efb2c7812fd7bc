// The RTF that the command line writes, read back by the real Rich Edit
// control (EM_STREAMIN), must give the document again: the same text, last
// break included, the same formats, and Japanese in the Japanese font.
#include <windows.h>

#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/win32/wide.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "convert/sample_document.hpp"
#include "richtext/document.hpp"
#include "richtext/rtf_writer.hpp"
#include "tests/app/modal_script.hpp"
#include "tests/app/rich_edit_probe.hpp"

namespace {

using tintweave::wide_view;

constexpr char16_t controls[] = u"tab\there \0\x01\x1F\x7F<b>\x1B[1m</b>end";

struct read_back_case {
  const char* name;
  wide_view markup;
  // What the control reads where it is not the document's text.
  const wchar_t* read_as = nullptr;
};

const read_back_case cases[] = {
    {"sample document", tintweave::sample_document},
    {"Japanese",
     u"\u3072\u3089\u304C\u306A<b>\u30AB\u30BF\u30AB\u30CA</b> and "
     u"<font color=\"blue\">\u6F22\u5B57\uFF01</font>\u3000\U00020B9F"},
    {"emoji", u"<i>\U0001F600</i> \U0001F468\u200D\U0001F469<u>\U0001F44D\U0001F3FD</u>"},
    {"breaks of every kind", u"a\r\nb\rc\nd<b>\r\n\r\n</b>\r\n"},
    {"a lone trailing break", u"\r\n"},
    {"empty", u""},
    // Characters that are no text go as every writer writes them.
    {"control characters", wide_view(controls, std::size(controls) - 1),
     L"tab\there \u2400\u2401\u241F\u2421\u241B[1mend"},
    {"C1 controls and noncharacters", u"a\u0085b\u0080\uFDD0\uFFFE\U0001FFFFc", L"a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFDc"},
    // Word processors, LibreOffice and pandoc read \line as a line break and
    // \page as a page break; Wine's control takes the first for a space and
    // the second for a paragraph.
    {"line and page breaks", u"a\vb\fc", L"a b\rc"},
};

struct stream_source {
  const std::string* bytes;
  std::size_t at;
};

DWORD CALLBACK read_bytes(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* source = reinterpret_cast<stream_source*>(cookie);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(wanted), source->bytes->size() - source->at);
  std::copy_n(source->bytes->data() + source->at, n, buffer);
  source->at += n;
  *given = static_cast<LONG>(n);
  return 0;
}

bool is_japanese(wchar_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0xD840 && c <= 0xD87F);
}

constexpr DWORD compared_effects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR;
constexpr DWORD compared_mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE;

TEST(rtf_read_back, the_control_reads_the_written_rtf_as_the_document) {
  app_test::load_controls();
  HWND control = ::CreateWindowExW(0, L"RichEdit20W", L"", WS_POPUP | ES_MULTILINE, 0, 0, 400, 300, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(control, nullptr);
  for (const read_back_case& c : cases) {
    tintweave::richtext::document doc;
    tintweave::null_console quiet;
    tintweave::convert_markup(tintweave::wide_string(c.markup), doc, quiet);
    const std::string rtf = tintweave::richtext::write_rtf(doc, {c.name});
    SCOPED_TRACE(::testing::Message() << c.name << "\n" << rtf);

    ::SetWindowTextW(control, L"");
    stream_source source{&rtf, 0};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, read_bytes};
    ::SendMessageW(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    ASSERT_EQ(stream.dwError, 0u);

    const std::wstring text = app_test::stored_text(control);
    ASSERT_EQ(text, c.read_as ? std::wstring(c.read_as) : win::to_wstring(doc.text()));
    for (const tintweave::richtext::format_run& run : doc.runs()) {
      const LONG first = static_cast<LONG>(run.start);
      const LONG last = static_cast<LONG>(run.start + run.length);
      SCOPED_TRACE(::testing::Message() << "run [" << first << ", " << last << ")");
      const CHARFORMAT2W format = app_test::range_format(control, first, last);
      EXPECT_EQ(format.dwMask & compared_mask, compared_mask) << "the control's run is not uniform";
      EXPECT_EQ(format.dwEffects & compared_effects, run.format.dwEffects & compared_effects);
      if (!(run.format.dwEffects & CFE_AUTOCOLOR)) {
        EXPECT_EQ(format.crTextColor, run.format.crTextColor);
      }
      EXPECT_EQ(format.yHeight, run.format.yHeight);
    }
    // Each character's font: Japanese in the Japanese face and character
    // set, everything else in the Latin face.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == L'\r' || (text[i] >= 0xDC00 && text[i] <= 0xDFFF)) continue;
      const CHARFORMAT2W format = app_test::range_format(control, static_cast<LONG>(i), static_cast<LONG>(i + 1));
      const bool japanese = is_japanese(text[i]);
      EXPECT_STREQ(format.szFaceName, japanese ? L"MS UI Gothic" : L"Arial") << "character " << i;
      EXPECT_EQ(format.bCharSet, japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET) << "character " << i;
    }
  }
  ::DestroyWindow(control);
}

}  // namespace
