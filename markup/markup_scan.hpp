#pragma once

// The parser: the markup grammar walked by hand in one pass, with an explicit
// stack instead of recursion, so that every named match comes with its place
// in the text and a text that is not matched in full comes with the reason
// why. The grammar never tries an alternative once an element has begun (a
// nested element that fails fails every element around it), so the first
// place the walk cannot go on is the one fault that ended matching. The
// diagnostics read the reasons; a conversion records the matches and grows
// its tree from them (read_markup). They are the matches of the grammar's
// Spirit form, in its order, to which the tests and the fuzz target hold
// this reading (tests/grammar/).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "markup/match_names.hpp"
#include "markup/parse_result.hpp"
#include "text/wide_string.hpp"

namespace HHtmlParser {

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
// The walk's stack is on the heap, so the limit is the same in every build,
// the browser's included.
constexpr int max_nesting_depth = 10000;

}  // namespace HHtmlParser

namespace tintweave {

// One named match: where its text stands in the markup, in UTF-16 units.
struct token {
  match_name kind;
  std::size_t offset;
  std::size_t length;
};

// Receives the named matches in the order the grammar reports them.
class token_sink {
 public:
  virtual void on_token(const token& t) = 0;

 protected:
  ~token_sink() = default;
};

// Every way the grammar can stop short of the end of the text.
enum class stop_reason : std::uint8_t {
  empty_text,
  slash_outside_tag,        // '/' in top-level text
  lt_at_end,                // '<' as the last character
  space_after_lt,           // "< b>"
  empty_tag_name,           // "<>"
  lt_after_lt,              // "<<b>"
  stray_end_tag,            // "</b>" with no element open
  text_ends_in_start_tag,   // "<b", "<font color"
  self_closing_tag,         // "<b/>"
  slash_in_start_tag,       // "<a/b>", "<font color=a/b>"
  lt_in_start_tag,          // "<b<i>"
  space_before_gt,          // "<b >"
  attribute_without_name,   // "<font =red>"
  attribute_without_value,  // "<font color>"
  missing_value,            // "<font color=>", "<font color= red>"
  gt_in_element_text,       // "<b>a>b</b>"
  slash_in_element_text,    // "<b>1/2</b>"
  unclosed_element,         // "<b>x"
  nesting_too_deep,         // more than max_nesting_depth open elements
  end_tag_without_name,     // "</>", "</<"
  text_ends_in_end_tag,     // "</b"
  lt_in_end_tag,            // "</b<"
  slash_in_end_tag,         // "</b/>"
};
inline constexpr stop_reason last_stop_reason = stop_reason::slash_in_end_tag;

// A stretch of the markup, in UTF-16 units.
struct span {
  std::size_t offset;
  std::size_t length;
};

// Where the walk could not go on, with what the notes need to name the culprit.
struct scan_fault {
  stop_reason reason;
  std::size_t offset;                     // the offending character, or the end of the text
  std::size_t tag_offset;                 // the '<' of the tag being read; in a body, of the element it belongs to
  span name;                              // that tag's name
  span key;                               // the attribute being read, for the attribute reasons
  std::size_t open_elements;              // elements open at the fault, the one being read included
  std::optional<std::size_t> open_quote;  // a value's quotation mark, in the same tag, that was never closed
};

// An end tag that closed an element of another name: the grammar pairs them
// by position, which is rarely what the writer meant.
struct mismatched_end {
  std::size_t end_offset;  // the '<' of the end tag
  span end_name;
  std::size_t start_offset;  // the '<' of the start tag it closed
  span start_name;
};

struct scan_result {
  std::size_t stop;  // as parse_info::stop
  bool hit;
  int deepest;                      // as parse_info::deepest
  std::optional<scan_fault> fault;  // none when the text is matched in full
  // The last mismatched pairing before the fault, if any.
  std::optional<mismatched_end> last_mismatch;
};

// Walks the whole of `text`, calling `sink` (when given) for each named match.
// Linear in the text; the stack holds at most max_nesting_depth elements.
scan_result scan_markup(wide_view text, token_sink* sink = nullptr);

// The parse: fills `result` (its record, its tree, as its flags say) and
// gives the outcome, the grammar's matches in its order, in one pass with no
// recursion, so any thread will do. `result` is bound to `text`. Throws
// conversion_stopped when it finds result.stop requested, which it looks at
// every few thousand elements.
HHtmlParser::parse_info read_markup(wide_view text, parse_result& result);

}  // namespace tintweave
