#pragma once

#include "tree/char_format.hpp"
#include "tree/node.hpp"

namespace tintweave {

// Adds the effect of element `n` to `format` (dwMask, dwEffects and
// crTextColor only). True for the element kinds 1 to 5, false otherwise.
bool apply_tag_format(const node& n, char_format& format);

}  // namespace tintweave
