#pragma once

#include "render/char_format.hpp"
#include "text/wide_string.hpp"

namespace tintweave {

// A "color" value as a COLORREF: "#" and a hexadecimal number read as %x
// reads it (RRGGBB in its low 24 bits), or one of the sixteen HTML 4.01
// colour names, case-sensitive. Anything else is black.
colorref parse_color(wide_view value);

}  // namespace tintweave
