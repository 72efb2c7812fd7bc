// Filling the control with a whole document in one stream: Wine's control
// finds a character position by walking the text, so the renderer's
// operations, one selection each, cost time in proportion to the text
// already there, and a long document took hours.
#include <richedit.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/win32/rich_edit_ctrl.hpp"

namespace win {
namespace {

using tintweave::char_format;

// The control's own face for new text: what text inserted one run at a
// time gets, since the renderer never names a face.
std::wstring default_face(const CWnd& control) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  control.SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  return format.szFaceName;
}

void append_unicode(std::string& out, char32_t unit) {
  // \uc0: no fallback character follows; the control reads units as signed 16 bits.
  out += "\\u";
  out += std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit)));
  out += ' ';
}

// RTF that sets exactly the document's text and, run by run, the properties
// the renderer sets: effects, colour, height and character set, in the
// control's own face.
std::string control_rtf(const tintweave::richtext::document& doc, const std::wstring& face) {
  // The tables in order of first use, each entry looked up in constant time:
  // a document may hold a great many colours.
  std::vector<BYTE> charsets;
  std::array<std::size_t, 256> font_of{};
  std::vector<COLORREF> colors;
  std::unordered_map<COLORREF, std::size_t> color_of;
  const auto runs = doc.runs();
  for (const auto& run : runs) {
    if (font_of[run.format.bCharSet] == 0) {
      charsets.push_back(run.format.bCharSet);
      font_of[run.format.bCharSet] = charsets.size();  // 1-based: 0 is unseen
    }
    if (color_of.emplace(run.format.crTextColor, colors.size() + 1).second) colors.push_back(run.format.crTextColor);
  }
  std::string out = "{\\rtf1\\ansi\\uc0\\deff0{\\fonttbl";
  for (std::size_t i = 0; i < charsets.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(charsets[i]) + ' ';
    for (const wchar_t c : face) {
      if (c < 0x80 && c != L';' && c != L'\\' && c != L'{' && c != L'}') {
        out += static_cast<char>(c);
      } else {
        append_unicode(out, c);
      }
    }
    out += ";}";
  }
  out += "}{\\colortbl;";
  for (const COLORREF c : colors) {
    out += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue" +
           std::to_string(GetBValue(c)) + ';';
  }
  out += "}\n";
  const tintweave::wide_view text = doc.text();
  for (const auto& run : runs) {
    const char_format& f = run.format;
    out += "\\plain\\f" + std::to_string(font_of[f.bCharSet] - 1) + "\\fs" + std::to_string(f.yHeight / 10);
    // Colour 0 of the table is the automatic one; the document's colours follow it.
    const std::size_t color = (f.dwEffects & CFE_AUTOCOLOR) != 0 ? 0 : color_of.at(f.crTextColor);
    out += "\\cf" + std::to_string(color);
    if ((f.dwEffects & CFE_BOLD) != 0) out += "\\b";
    if ((f.dwEffects & CFE_ITALIC) != 0) out += "\\i";
    if ((f.dwEffects & CFE_UNDERLINE) != 0) out += "\\ul";
    if ((f.dwEffects & CFE_STRIKEOUT) != 0) out += "\\strike";
    out += ' ';
    for (const char16_t c : text.substr(run.start, run.length)) {
      if (c == u'\r') {
        out += "\\par\n";
      } else if (c == u'\t') {
        out += "\\tab ";
      } else if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}') {
        out += static_cast<char>(c);
      } else {
        append_unicode(out, c);
      }
    }
  }
  // The control takes a stream's last paragraph mark for its own final one,
  // which holds no character: a document that ends with a break needs one more.
  if (!text.empty() && text.back() == u'\r') out += "\\par\n";
  out += '}';
  return out;
}

struct stream_source {
  const std::string* bytes;
  std::size_t done;
};

DWORD CALLBACK read_stream(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* source = reinterpret_cast<stream_source*>(cookie);
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(wanted), source->bytes->size() - source->done);
  std::copy_n(source->bytes->data() + source->done, count, buffer);
  source->done += count;
  *given = static_cast<LONG>(count);
  return 0;
}

}  // namespace

void CRichEditCtrl::Load(const tintweave::richtext::document& doc) {
  const std::string rtf = control_rtf(doc, default_face(*this));
  stream_source source{&rtf, 0};
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, read_stream};
  SendMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

}  // namespace win
