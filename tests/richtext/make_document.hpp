#pragma once

#include <initializer_list>
#include <span>

#include "richtext/document.hpp"
#include "tree/char_format.hpp"

namespace tintweave::richtext::testing {

// The renderer's base format with the given effects and colour.
inline char_format rendered(std::uint32_t effects = 0, colorref color = 0) {
  char_format f = base_char_format();
  f.dwEffects = effects;
  f.crTextColor = color;
  return f;
}

struct segment {
  wide_view text;
  char_format format;
};

// Fills `doc` with the operations the renderer sends, one run per segment.
inline void fill(document& doc, std::span<const segment> segments) {
  doc.set_default_format(base_char_format());
  doc.set_text(u"");
  for (const segment& s : segments) {
    const auto p = static_cast<std::int32_t>(doc.length());
    doc.set_selection({p, p});
    doc.replace_selection(s.text);
    doc.set_selection({p, -1});
    doc.set_selection_format(s.format);
  }
}
inline void fill(document& doc, std::initializer_list<segment> segments) {
  fill(doc, std::span(segments.begin(), segments.size()));
}

}  // namespace tintweave::richtext::testing
