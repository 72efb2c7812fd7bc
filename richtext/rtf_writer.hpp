#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "richtext/document.hpp"

namespace tintweave::richtext {

struct rtf_options {
  // The document's title for \info, as UTF-8; no title when empty.
  std::string title;
  // The \par after the last line that a file ends with, which readers take
  // for the end of the document. A copy for the clipboard goes without it:
  // a paste takes every \par for a break, and would add one.
  bool end_par = true;
};

// The document as RTF that word processors open, pure ASCII:
// - fonts: text without a face of its own is set in Arial (family swiss,
//   Liberation Sans as the alternative), its Japanese stretches in the
//   Japanese face the dialog shows, MS UI Gothic (\fcharset128), also named
//   as the double-byte associated font; a face of the format's own is kept;
// - languages: English, Japanese stretches \lang1041 (\deflangfe1041 and
//   \langfe1041 where there are any);
// - every UTF-16 unit beyond ASCII, and every control character without a
//   control word of its own, as \uN (N its signed value, so surrogate pairs
//   survive) and one fallback byte for readers without Unicode: the
//   character's Windows-1252 byte, the ASCII letter of a full-width form,
//   else '?'; characters that are no text as every writer writes them
//   (detail::written_at);
// - a \par per line break and one more at the end (unless end_par is
//   off), which readers take for the end of the document, so the text read
//   back keeps its last break;
//   TAB, VT and FF as \tab, \line and \page;
// - \b \i \ul \strike \cf \fs \f switched wherever the format changes;
// - \info with the title, and the generator.
std::string write_rtf(const document& doc, const rtf_options& options = {});

// The same RTF handed to `sink` in consecutive pieces of at most 256 KiB, so
// that the whole never has to be held: a file can take it as it comes.
using byte_sink = std::function<void(std::string_view)>;
void write_rtf(const document& doc, const rtf_options& options, const byte_sink& sink);

}  // namespace tintweave::richtext
