#pragma once

#include <cstddef>

#include "markup/match_recorder.hpp"
#include "markup/parse_result.hpp"
#include "text/wide_string.hpp"

namespace HHtmlParser {

using tintweave::parse_result;
using tintweave::wide_view;

// The outcome of one parse.
struct parse_info {
  std::size_t stop;       // where matching ended: offset in UTF-16 code units from the start of the text
  bool hit;               // the start rule matched a non-empty prefix
  bool full;              // hit, and stop is the end of the text
  std::ptrdiff_t length;  // UTF-16 code units matched by the start rule; -1 without a hit
  int deepest = 0;        // the most elements the matcher was inside at once, failed attempts included
};

// Elements nested deeper than this fail to match, like any element that does
// not match: the enclosing elements fail in turn and the report shows where.
// Each level costs stack in the matcher; parse() runs it on a thread whose
// stack holds this many levels in every build type.
#ifdef __EMSCRIPTEN__
// In a browser the matcher's frames live on the JavaScript engine's own
// stack, about 1 MB that no page can enlarge: two frames a level, which held
// 6,093 levels in Chromium and 5,022 in Node. The page's module stops well
// short of both.
constexpr int max_nesting_depth = 4000;
#else
constexpr int max_nesting_depth = 10000;
#endif

// Parses the whole of `text` once with the markup grammar, calling a
// match_recorder bound to `result` for every named match. Markup that cannot
// nest deeper than caller_thread_depth is matched on the calling thread;
// deeper markup on the process's parser thread, whose stack holds
// max_nesting_depth levels.
parse_info parse(wide_view text, parse_result& result);

// The most elements the matcher can be inside at once on `text`: at least
// parse_info::deepest of any parse of it, found in one pass without parsing.
std::size_t nesting_bound(wide_view text);

}  // namespace HHtmlParser
