// Reading the selection back out of the control, for the rich copy.
#include <richedit.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/win32/rich_edit_ctrl.hpp"
#include "app/win32/wide.hpp"

namespace win {
namespace {

using tintweave::richtext::document;

// The properties a run of the copy keeps: those the document models.
constexpr DWORD copied_mask =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE | CFM_CHARSET | CFM_FACE;

// What the control reports for [first, last): dwMask holds the properties
// that are the same throughout. Moves the selection.
CHARFORMAT2W range_format(const CWnd& control, LONG first, LONG last) {
  CHARRANGE range{first, last};
  control.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  control.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format;
}

bool uniform(const CWnd& control, LONG first, LONG last) {
  return (range_format(control, first, last).dwMask & copied_mask) == copied_mask;
}

// The length of the run of equal formats that starts at `first`, at most
// `limit`: doubling steps, then halving, so a run of n characters costs
// about 2 log n queries rather than n.
LONG run_length(const CWnd& control, LONG first, LONG limit) {
  LONG good = 1;  // [first, first + good) is uniform
  LONG bad = 0;   // [first, first + bad) is not, once found
  for (LONG step = 1; good < limit; step *= 2) {
    const LONG probe = std::min(good + step, limit);
    if (!uniform(control, first, first + probe)) {
      bad = probe;
      break;
    }
    good = probe;
  }
  while (bad > good + 1) {
    const LONG middle = good + (bad - good) / 2;
    (uniform(control, first, first + middle) ? good : bad) = middle;
  }
  return good;
}

// A run's format as the document holds it. The box's own face (the
// dialog's font, which the renderer never changes) is no face of the
// run's: the writers set such text in their fonts for its script, as they
// do in a file. A face the user brought in by pasting is kept.
tintweave::char_format to_char_format(const CHARFORMAT2W& f, const CHARFORMAT2W& box) {
  tintweave::char_format out{};
  out.cbSize = sizeof out;
  out.dwMask = copied_mask;
  out.dwEffects = f.dwEffects;
  out.yHeight = f.yHeight;
  out.crTextColor = f.crTextColor;
  out.bCharSet = f.bCharSet;
  if (std::wstring_view(f.szFaceName) != std::wstring_view(box.szFaceName)) {
    std::copy(std::begin(f.szFaceName), std::end(f.szFaceName), std::begin(out.szFaceName));
  } else {
    out.bCharSet = box.bCharSet;
  }
  return out;
}

// The characters of the text, without the paragraph mark that ends every
// Rich Edit text: a selection of all takes it, but it is no break of the
// text, and a copy that kept it would paste one empty paragraph more.
LONG text_length(const CWnd& control) {
  GETTEXTLENGTHEX how{GTL_NUMCHARS, 1200};
  return static_cast<LONG>(control.SendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0));
}

}  // namespace

document CRichEditCtrl::GetSelectedDocument() {
  CHARRANGE selection{};
  SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  document doc;
  const CHARRANGE copied{selection.cpMin, std::min(selection.cpMax, text_length(*this))};
  if (copied.cpMin >= copied.cpMax) return doc;

  std::wstring text(static_cast<std::size_t>(copied.cpMax - copied.cpMin) + 1, L'\0');
  TEXTRANGEW range{copied, text.data()};
  text.resize(static_cast<std::size_t>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));
  doc.set_text(to_wide_string(text));
  // Positions of the control and of the document agree (a break is one
  // character in both) as long as the text came back one unit a character.
  const LONG end = copied.cpMin + static_cast<LONG>(doc.length());
  CHARFORMAT2W box{};
  box.cbSize = sizeof box;
  SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&box));

  // Finding the runs moves the selection: nothing is drawn meanwhile, and
  // the selection and the view are put back afterwards.
  POINT scroll{};
  SendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
  const quiet_box quiet(*this);
  for (LONG first = copied.cpMin; first < end;) {
    const LONG length = run_length(*this, first, end - first);
    const CHARFORMAT2W format = range_format(*this, first, first + length);
    const LONG at = first - copied.cpMin;
    doc.set_selection({at, at + length});
    doc.set_selection_format(to_char_format(format, box));
    first += length;
  }
  SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  SendMessage(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
  return doc;
}

}  // namespace win
