#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "diagnose/source_location.hpp"
#include "text/wide_string.hpp"

namespace tintweave::diagnose {

enum class severity { warning, note };

// One message about a place in the markup.
struct diagnostic {
  severity level;
  std::size_t offset;   // UTF-16 units from the start of the markup
  std::string message;  // UTF-8, one line
};

const char* severity_name(severity level);

// The order diagnostics are shown in: by their place in the markup.
inline bool before_in_markup(const diagnostic& a, const diagnostic& b) { return a.offset < b.offset; }

// The locations of all `list`'s offsets, in one pass over `markup` whatever their order.
std::vector<source_location> locate_all(wide_view markup, const std::vector<diagnostic>& list);

// Each diagnostic as "FILE:LINE:COLUMN: SEVERITY: MESSAGE", then the source
// line and a caret under the column; with `colour`, in the terminal colours
// compilers use.
std::string format_diagnostics(wide_view markup, const std::vector<diagnostic>& list, std::string_view file_name,
                               bool colour);

}  // namespace tintweave::diagnose
