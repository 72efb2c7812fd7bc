#pragma once

#include "text/wide_string.hpp"

namespace tintweave {

// The markup the dialog's input box starts with (and the command line's
// default input): 152 UTF-16 units, every element, CR LF line breaks.
inline constexpr wide_view sample_document =
    u"0<font color=\"#ff0000\"><s>\u8D64<font color=\"green\">\u7DD1</font>\u8D64<b>\uFF01</b></s>\r\n"
    u"<i>italic\r\n"
    u"<u>italic-underline\r\n"
    u"<b>bold-italic-underline</b>\r\n"
    u"</u></i>\r\n"
    u"</font>1\r\n";
static_assert(sample_document.size() == 152);

}  // namespace tintweave
