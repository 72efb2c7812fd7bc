#pragma once

#include <string>

#include "richtext/document.hpp"

namespace tintweave::richtext {

// The document as RTF that word processors open: pure ASCII, every UTF-16
// unit beyond ASCII written as \uN\'3f (N its signed 16-bit value, so
// surrogate pairs survive; \'3f is the '?' a reader without Unicode shows),
// a \par per line break, a font and a colour table, and \b \i \ul \strike
// \cf \fs \f switched wherever the format changes.
std::string write_rtf(const document& doc);

}  // namespace tintweave::richtext
