/*
 * Reads a Rich Edit control's text and character formats through window messages, both in the
 * control's own positions, so an index into the stored text also serves as a range bound.
 */
#include "tests/app/rich_edit_probe.hpp"

namespace app_test {

std::wstring stored_text(HWND control) {
  GETTEXTLENGTHEX length_request{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT length = ::SendMessageW(control, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length_request), 0);
  // One element more than the length, for the terminating null that EM_GETTEXTEX writes; cb below
  // counts it too, in bytes.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GETTEXTEX request{};
  request.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  request.flags = GT_DEFAULT;
  request.codepage = 1200;  // UTF-16
  const LRESULT copied =
      ::SendMessageW(control, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(text.data()));
  // The count returned leaves the null out, so this drops it.
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

CHARFORMAT2W range_format(HWND control, LONG first, LONG last) {
  // The selection stays on this range afterwards.
  CHARRANGE range{first, last};
  ::SendMessageW(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  ::SendMessageW(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format;
}

}  // namespace app_test
