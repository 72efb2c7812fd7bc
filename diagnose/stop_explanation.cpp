/*
 * Words the diagnostics for markup that was not matched to its end. explain_stop opens with a
 * warning at the stop, giving the reason and how much was left, then adds notes on places that
 * help to understand it: the unclosed element or the fault itself, an unclosed quotation mark, and
 * an earlier end tag with the wrong name. reason_text and fault_context turn the scan's reason
 * into words, and explained_mismatch decides whether the wrong end tag has anything to do with the
 * stop.
 */
#include "diagnose/stop_explanation.hpp"

#include <algorithm>

#include "diagnose/source_excerpt.hpp"
#include "diagnose/source_location.hpp"
#include "markup/markup_scan.hpp"

namespace tintweave::diagnose {
namespace {

// Goes through printable, so control characters become codes and a very long name is cut.
std::string name_of(wide_view markup, span s) { return printable(markup.substr(s.offset, s.length)); }

std::string at(wide_view markup, std::size_t offset) {
  const source_location where = locate(markup, offset);
  return std::to_string(where.line) + ":" + std::to_string(where.column);
}

// Where the fault stands, as the note that points there says it.
std::string fault_context(wide_view markup, const scan_fault& f) {
  // An empty name is harmless here: the cases that use it without a check speak of a tag or
  // element, and the default tests its length.
  const std::string name = name_of(markup, f.name);
  switch (f.reason) {
    case stop_reason::empty_text:
    case stop_reason::slash_outside_tag:
    case stop_reason::stray_end_tag:
    case stop_reason::unclosed_element:
      return "";
    case stop_reason::gt_in_element_text:
    case stop_reason::slash_in_element_text:
      return ", in the text of <" + name + ">";
    case stop_reason::end_tag_without_name:
    case stop_reason::text_ends_in_end_tag:
    case stop_reason::lt_in_end_tag:
    case stop_reason::slash_in_end_tag:
      return ", in an end tag";
    case stop_reason::attribute_without_name:
    case stop_reason::attribute_without_value:
    case stop_reason::missing_value:
      // The '>' is left out on purpose, as the fault stands inside the tag, before its end.
      return ", in the start tag <" + name;
    default:
      return f.name.length > 0 ? ", in the start tag <" + name : "";
  }
}

}  // namespace

std::string reason_text(wide_view markup, const scan_fault& f) {
  // Both are made up front, though many reasons use neither; a span of length 0 gives an empty
  // string.
  const std::string name = name_of(markup, f.name);
  const std::string key = name_of(markup, f.key);
  // Has no default, so a compiler that checks enum switches can point out a reason added without a
  // text.
  switch (f.reason) {
    case stop_reason::empty_text:
      return "the text is empty";
    case stop_reason::slash_outside_tag:
      return "'/' cannot appear in text outside a tag";
    case stop_reason::lt_at_end:
      return "'<' at the end of the text begins no tag";
    case stop_reason::space_after_lt:
      return "white space cannot follow '<': the tag name comes first";
    case stop_reason::empty_tag_name:
      return "'<>' is a tag without a name";
    case stop_reason::lt_after_lt:
      return "'<' cannot begin a tag name";
    case stop_reason::stray_end_tag:
      return "end tag </" + name + "> has no open element to close";
    case stop_reason::text_ends_in_start_tag:
      return "the text ends inside the start tag <" + name;
    case stop_reason::self_closing_tag:
      return "self-closing tags are not part of this markup: write <" + name + "></" + name + ">";
    case stop_reason::slash_in_start_tag:
      return "'/' cannot appear in a start tag";
    case stop_reason::lt_in_start_tag:
      return "start tag <" + name + " lacks its closing '>'";
    case stop_reason::space_before_gt:
      return "white space cannot stand before '>' in a start tag";
    case stop_reason::attribute_without_name:
      return "an attribute needs a name before '='";
    case stop_reason::attribute_without_value:
      return "attribute '" + key + "' needs '=' and a value";
    case stop_reason::missing_value:
      return "attribute '" + key + "' has no value after '='";
    case stop_reason::gt_in_element_text:
      return "'>' cannot appear in the text of an element";
    case stop_reason::slash_in_element_text:
      return "'/' cannot appear in the text of an element, only in '</'";
    case stop_reason::unclosed_element:
      return "the text ends before <" + name + "> is closed";
    case stop_reason::nesting_too_deep:
      return "elements cannot nest more than " + std::to_string(HHtmlParser::max_nesting_depth) + " deep";
    case stop_reason::end_tag_without_name:
      return "an end tag needs a name after '</'";
    case stop_reason::text_ends_in_end_tag:
      return "the text ends inside the end tag </" + name;
    case stop_reason::lt_in_end_tag:
      return "end tag </" + name + " lacks its closing '>'";
    case stop_reason::slash_in_end_tag:
      return "'/' cannot appear in an end tag";
  }
  return "matching stopped here";  // not reached: the switch names every reason
}

std::vector<diagnostic> explain_stop(wide_view markup, std::size_t stop, const scan_result& scan) {
  // The stop is clamped because substr throws past the end. Characters are counted, not UTF-16
  // units, so one emoji left over reads "1 character after this point was not matched".
  const std::size_t left = count_characters(markup.substr(stop < markup.size() ? stop : markup.size()));
  const std::string unmatched = "; " + std::to_string(left) +
                                (left == 1 ? " character after this point was" : " characters after this point were") +
                                " not matched";
  // Only if the two readings of the grammar disagreed; the fuzz target makes sure they do not.
  if (!scan.fault) return {{severity::warning, stop, "matching stopped here" + unmatched}};
  const scan_fault& f = *scan.fault;
  std::vector<diagnostic> out;
  out.push_back({severity::warning, stop, reason_text(markup, f) + unmatched});

  // The useful place for an unclosed element is its start tag, not the end of the text where the
  // fault shows.
  if (f.reason == stop_reason::unclosed_element) {
    std::string note = std::string("<").append(name_of(markup, f.name)).append("> opened here is never closed");
    if (f.open_elements > 1) {
      // open_elements includes the one named: 2 gives "nor is the element around it", 3 gives "nor
      // are the 2 elements around it".
      const std::size_t around = f.open_elements - 1;
      note += ", nor " +
              (around == 1 ? std::string("is the element") : "are the " + std::to_string(around) + " elements") +
              " around it";
    }
    out.push_back({severity::note, f.tag_offset, note});
  } else if (f.offset != stop) {
    // Needed when matching gave up at an earlier or later place than the fault; where the two
    // agree, the warning already points there.
    out.push_back({severity::note, f.offset, "the fault is here" + fault_context(markup, f)});
  }
  if (f.open_quote) {
    out.push_back({severity::note, *f.open_quote, "the quotation mark opened here is never closed"});
  }
  // Comes in addition to the notes above, since a wrong end tag may be what left the element open
  // or the later end tag stray.
  if (const auto m = explained_mismatch(stop, scan)) {
    out.push_back({severity::note, m->end_offset,
                   "</" + name_of(markup, m->end_name) + "> here closed <" + name_of(markup, m->start_name) +
                       "> (opened at " + at(markup, m->start_offset) +
                       "): an end tag closes the innermost element, whatever its name"});
  }
  // A note that points before the warning still follows it: it explains it.
  std::stable_sort(out.begin() + 1, out.end(), [stop](const diagnostic& a, const diagnostic& b) {
    // Notes before the stop all compare as if they stood at it, so they keep the order they were
    // added in. With the stop at 10, notes at 7, 25 and 3 come out as 7, 3, 25. The sort begins
    // behind the warning, which stays first.
    return std::max(a.offset, stop) < std::max(b.offset, stop);
  });
  return out;
}

std::optional<mismatched_end> explained_mismatch(std::size_t stop, const scan_result& scan) {
  // Both are needed: the reason to judge by, and a mismatch to report.
  if (!scan.fault || !scan.last_mismatch) return std::nullopt;
  // A mismatched end tag explains an unclosed element it lies in, or a stray end tag after it.
  const std::size_t element = scan.hit ? stop : 0;
  const stop_reason reason = scan.fault->reason;
  // For an unclosed element the mismatch must lie behind the element's start; one before it closed
  // something else. Without a hit the start is taken as 0. A stray end tag accepts the last
  // mismatch wherever it stands.
  if ((reason == stop_reason::unclosed_element && scan.last_mismatch->end_offset > element) ||
      reason == stop_reason::stray_end_tag) {
    return scan.last_mismatch;
  }
  return std::nullopt;
}

}  // namespace tintweave::diagnose
