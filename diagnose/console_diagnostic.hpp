#pragma once

#include <string_view>

#include "console/console_writer.hpp"
#include "text/wide_string.hpp"

namespace tintweave::diagnose {

// For a text not matched in full, the warning with its notes, without
// colour, to `out`: the dialog program's console after each OK. Nothing for
// a text matched in full. Needs no parse outcome: its own reading of the
// grammar stops where the parser does.
void write_stop_diagnostic(console_writer& out, wide_view markup, std::string_view input_name);

}  // namespace tintweave::diagnose
