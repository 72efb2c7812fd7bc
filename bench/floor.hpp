#pragma once

// The floor: the least work that turns our benchmark markup into our RTF,
// to show how far the whole conversion is from it. One pass over the UTF-8
// bytes with plain stretches copied sixteen at a time, characters decoded
// only at bytes of 0x80 and above, one output buffer for the body, and the
// head (the font and colour tables, known only at the end) written before
// it by the same writev; no report, no record, no tree, no document. It
// knows only what the corpora hold: valid UTF-8 that the grammar matches in
// full, element names and attribute values in ASCII. Its RTF equals
// richtext::write_rtf's after a rendering (a test holds it to that), so
// when that writer changes, this one must follow.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tintweave::bench {

struct floor_rtf {
  std::string head;  // up to the first control word of the text: needs the whole pass
  std::unique_ptr<char[]> body;
  std::size_t body_size = 0;
};

floor_rtf floor_convert(std::string_view utf8);

}  // namespace tintweave::bench
