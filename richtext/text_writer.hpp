#pragma once

#include <string>

#include "richtext/document.hpp"

namespace tintweave::richtext {

// What a stored line break is written as.
enum class line_end { lf, crlf };

// The convention of the platform built for: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
constexpr line_end native_line_end = line_end::crlf;
#else
constexpr line_end native_line_end = line_end::lf;
#endif

// The document's text as UTF-8 without formats, each line break written as
// `ends`; characters that are no text as every writer writes them
// (detail::written_at).
std::string write_text(const document& doc, line_end ends = native_line_end);

}  // namespace tintweave::richtext
