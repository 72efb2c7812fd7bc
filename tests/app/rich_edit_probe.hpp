#pragma once

#include <windows.h>

#include <richedit.h>

#include <string>

namespace app_test {

// The control's text as it stores it: each paragraph break a single CR.
std::wstring stored_text(HWND control);

// What EM_GETCHARFORMAT reports for the characters [first, last): dwMask
// holds the properties that are the same throughout.
CHARFORMAT2W range_format(HWND control, LONG first, LONG last);

}  // namespace app_test
