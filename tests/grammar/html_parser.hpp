#pragma once

// The grammar's Spirit form, the tests' and the fuzz target's oracle: the
// rules as the parser framework matches them, against which the hand reading
// the conversions use (markup/markup_scan.hpp) is held. No shipped library
// holds it.

#include <cstddef>

#include "markup/markup_scan.hpp"
#include "markup/parse_result.hpp"
#include "tests/grammar/match_recorder.hpp"
#include "text/wide_string.hpp"

namespace HHtmlParser {

using tintweave::parse_result;
using tintweave::wide_view;

// Parses the whole of `text` once with the markup grammar, calling a
// match_recorder bound to `result` for every named match: whatever
// `result.record_matches` says, the record and the tree are both filled.
// Markup that cannot nest deeper than caller_thread_depth is matched on the
// calling thread; deeper markup on a thread of its own, whose stack holds
// max_nesting_depth levels of the matcher's recursion.
parse_info parse(wide_view text, parse_result& result);

// The most elements the matcher can be inside at once on `text`: at least
// parse_info::deepest of any parse of it, found in one pass without parsing.
std::size_t nesting_bound(wide_view text);

}  // namespace HHtmlParser
