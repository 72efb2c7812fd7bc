#include "render/render_document.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/decimal_counter.hpp"
#include "console/line_buffer.hpp"
#include "console/line_piece.hpp"
#include "render/tag_format.hpp"
#include "tree/element_kinds.hpp"

namespace tintweave {
namespace {

// What the trace prints between a run's text and its position, made once
// for each of the few colours a markup uses (more share a slot, and the
// slot is made again for each as it comes).
class colour_words {
 public:
  // Writes "\n (%d,%d,%d)\n idx " for `colour` at `p`, which must have room
  // for `copied` bytes, and returns the end.
  char* put(char* p, colorref colour) {
    slot& s = slots_[(colour * 0x9E3779B1u) >> 28];
    if (colour != s.colour || s.size == 0) make(s, colour);
    std::memcpy(p, s.bytes.data(), copied);
    return p + s.size;
  }
  static constexpr std::size_t copied = 32;  // more than the longest, 21

 private:
  struct slot {
    std::array<char, copied> bytes{};
    std::size_t size = 0;
    colorref colour = 0;
  };
  static void make(slot& s, colorref colour) {
    char* p = s.bytes.data();
    const auto put = [&p](std::string_view words) { p = std::copy(words.begin(), words.end(), p); };
    const auto number = [&p](int n) { p = std::to_chars(p, p + 3, n).ptr; };
    put("\n (");
    number(red_of(colour));
    put(",");
    number(green_of(colour));
    put(",");
    number(blue_of(colour));
    put(")\n idx ");
    s.size = static_cast<std::size_t>(p - s.bytes.data());
    s.colour = colour;
  }

  std::array<slot, 16> slots_{};
};

// The trace's line as the walk enters each element kind.
static_assert(std::all_of(element_kinds.begin(), element_kinds.end(),
                          [](const element_kind& row) { return row.enter.size() <= line_piece::capacity; }));
constexpr auto enter_lines = [] {
  std::array<line_piece, element_kinds.size()> lines{};
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = line_piece(element_kinds[i].enter);
  return lines;
}();

// Inserts one run at `position` and returns the position after it: the
// control keeps each CR LF pair as one character. The trace's numbers come
// from `colour` and from `shown`, the last position it printed, which the
// next is a few digits' step from.
std::int32_t render_text(wide_view text, const char_format& format, std::int32_t position, rich_edit& control,
                         line_buffer& trace, colour_words& colour, decimal_counter& shown) {
  if (trace.enabled()) {
    // "text : %s\n (%d,%d,%d)\n idx %d to end\n"
    constexpr std::string_view label = "text : ";
    constexpr std::string_view end_words = " to end\n";
    constexpr std::size_t tail_room = colour_words::copied + decimal_counter::copied + end_words.size();
    char* p;
    // Most runs in one step, the text written with the rest.
    if (trace.gathers(text)) {
      p = trace.room(label.size() + most_utf8_per_unit * text.size() + tail_room);
      p = line_buffer::put_wide(std::copy(label.begin(), label.end(), p), text);
    } else {
      trace.narrow(label);
      trace.wide(text);
      p = trace.room(tail_room);
    }
    p = colour.put(p, format.crTextColor);
    if (position < 0) {
      p = std::to_chars(p, p + 20, position).ptr;  // from no control that keeps its text
    } else {
      shown.set(static_cast<std::uint32_t>(position));
      p = shown.copy_to(p);
    }
    trace.commit(std::copy(end_words.begin(), end_words.end(), p));
  }
  // The record carries its size from base_char_format on; no tag changes it.
  const std::int32_t end = control.insert_run(position, text, format);
  if (trace.enabled()) {
    const std::int32_t pairs = position + static_cast<std::int32_t>(text.size()) - end;
    for (std::int32_t i = 0; i < pairs; ++i) trace.narrow(" ret found.\n");
  }
  return end;
}

}  // namespace

bool render_document(tree_builder& tree, rich_edit& control, console_writer& out, const conversion_stop* stop) {
  char_format format = base_char_format();
  control.set_default_format(format);
  std::int32_t position = 0;
  // What apply_tag_format changes of the format outside each element the
  // walk is in, a tenth of the whole record.
  struct outside {
    std::uint32_t mask;
    std::uint32_t effects;
    colorref color;
  };
  std::vector<outside> enclosing;
  control.set_text(u"");
  // The trace's lines, gathered; none are made when no one reads them.
  line_buffer trace(out);
  colour_words colour;
  decimal_counter shown;

  const wide_view source = tree.source();
  const auto take = [&](const node& n) {
    if (n.kind == node_kind::text) {
      position = render_text(n.text(source), format, position, control, trace, colour, shown);
    } else if (n.kind == node_kind::end) {
      if (trace.enabled()) trace.narrow("back.\n");
      format.dwMask = enclosing.back().mask;
      format.dwEffects = enclosing.back().effects;
      format.crTextColor = enclosing.back().color;
      enclosing.pop_back();
    } else if (const element_kind* row = find_element_kind(n.kind)) {
      if (trace.enabled()) trace.piece(enter_lines[static_cast<std::size_t>(row - element_kinds.data())]);
      enclosing.push_back({format.dwMask, format.dwEffects, format.crTextColor});
      apply_tag_format(n, format);
    }
  };
  while (!tree.empty()) {
    stop_if_requested(stop);
    tree.take_stretch(take);
  }
  // Elements left open by the markup end with it.
  if (trace.enabled()) {
    for (std::size_t i = 0; i < enclosing.size(); ++i) trace.narrow("back.\n");
  }
  trace.flush();
  return true;
}

}  // namespace tintweave
