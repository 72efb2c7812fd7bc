#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "markup/match_names.hpp"
#include "markup/text_list.hpp"
#include "text/wide_string.hpp"
#include "tree/conversion_stop.hpp"
#include "tree/tree_builder.hpp"

namespace tintweave {

// What one parse fills. Entries are appended in the order the named matches
// completed, and never undone when an enclosing attempt fails later.
// Matched texts and text runs are stretches of the markup, which must
// outlive the record. Declaration order matters: destruction releases the
// tree first, then `values`, then `names`.
struct parse_result {
  // Entry i: the match name of the i-th recorded match ("bare-element", ...).
  match_name_list names;
  // Entry i: the text of that match, exactly as it stands in the markup.
  text_list values;
  // The document tree that the same matches grow.
  tree_builder builder;
  // What the parse fills. True for a report, which reads the record: the
  // parse fills `names` and `values`, and the tree is grown from them once
  // the report is written (build_tree_from_record), so that the two are
  // never held whole at once. False when nothing reads the record: the parse
  // grows the tree itself, and the lists stay empty.
  bool record_matches = true;
  // Looked at by the parse, the report and the tree's growing from the
  // record, which end the conversion (conversion_stopped) once it is
  // requested; none when null.
  const conversion_stop* stop = nullptr;
  // The attribute name most recently matched, which a "val" match is judged
  // against. The grammar matches every value after its own attribute's name,
  // so what it held before a parse never shows: one per conversion, not one
  // per process, and conversions need no lock between them.
  wide_view last_key;

  // Binds the record to the markup about to be parsed. Throws
  // std::length_error for markup of 2^32 units or more, which offsets of 32
  // bits cannot reach.
  void set_markup(wide_view markup) {
    if (markup.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("markup of 2^32 UTF-16 units or more");
    }
    values.set_source(markup);
    builder.set_source(markup);
  }
};

}  // namespace tintweave
