#pragma once

#include <string>
#include <string_view>

#include "richtext/document.hpp"

namespace tintweave::richtext {

// The document as a complete UTF-8 HTML page titled `title` (given as
// UTF-8, escaped here). Each run is a span carrying its colour, size and
// face, holding b, i, u and s elements for its effects; line breaks are <br>.
std::string write_html(const document& doc, std::string_view title = "Tintweave");

}  // namespace tintweave::richtext
