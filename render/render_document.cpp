#include "render/render_document.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/decimal_counter.hpp"
#include "console/line_buffer.hpp"
#include "render/tag_format.hpp"
#include "tree/element_kinds.hpp"

namespace tintweave {
namespace {

// A colour component's digits, made once: the trace prints three for every
// run, as many numbers as all its others.
struct component_digits {
  char digits[3];
  unsigned char size;
};
constexpr std::array<component_digits, 256> component_text = [] {
  std::array<component_digits, 256> table{};
  for (int n = 0; n < 256; ++n) {
    component_digits& d = table[static_cast<std::size_t>(n)];
    if (n >= 100) d.digits[d.size++] = static_cast<char>('0' + n / 100);
    if (n >= 10) d.digits[d.size++] = static_cast<char>('0' + n / 10 % 10);
    d.digits[d.size++] = static_cast<char>('0' + n % 10);
  }
  return table;
}();

// Inserts one run at `position` and returns the position after it: the
// control keeps each CR LF pair as one character. `shown` holds the last
// position the trace printed, the next one a few digits from it.
std::int32_t render_text(wide_view text, const char_format& format, std::int32_t position, rich_edit& control,
                         line_buffer& trace, decimal_counter& shown) {
  if (trace.enabled()) {
    // "text : %s\n (%d,%d,%d)\n idx %d to end\n"
    constexpr std::string_view label = "text : ";
    constexpr std::size_t tail_room = 64;  // the colour's digits, the position's copy of 32 bytes, the words: 61
    char* p;
    // Most runs in one step, the text written with the rest.
    if (trace.gathers(text)) {
      p = trace.room(label.size() + 3 * text.size() + tail_room);
      p = line_buffer::put_wide(std::copy(label.begin(), label.end(), p), text);
    } else {
      trace.narrow(label);
      trace.wide(text);
      p = trace.room(tail_room);
    }
    const auto put = [&p](std::string_view s) { p = std::copy(s.begin(), s.end(), p); };
    const auto component = [&p](std::uint8_t n) {
      std::memcpy(p, component_text[n].digits, 3);
      p += component_text[n].size;
    };
    put("\n (");
    component(red_of(format.crTextColor));
    put(",");
    component(green_of(format.crTextColor));
    put(",");
    component(blue_of(format.crTextColor));
    put(")\n idx ");
    if (position < 0) {
      p = std::to_chars(p, p + 20, position).ptr;  // from no control that keeps its text
    } else {
      shown.set(static_cast<std::uint32_t>(position));
      p = shown.copy_to(p);
    }
    put(" to end\n");
    trace.commit(p);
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

bool render_document(tree_builder& tree, rich_edit& control, console_writer& out) {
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
  decimal_counter shown;

  const wide_view source = tree.source();
  tree.take_each([&](const node& n) {
    if (n.kind == node_kind::text) {
      position = render_text(n.text(source), format, position, control, trace, shown);
    } else if (n.kind == node_kind::end) {
      if (trace.enabled()) trace.narrow("back.\n");
      format.dwMask = enclosing.back().mask;
      format.dwEffects = enclosing.back().effects;
      format.crTextColor = enclosing.back().color;
      enclosing.pop_back();
    } else if (const element_kind* row = find_element_kind(n.kind)) {
      if (trace.enabled()) trace.narrow(row->enter);
      enclosing.push_back({format.dwMask, format.dwEffects, format.crTextColor});
      apply_tag_format(n, format);
    }
  });
  // Elements left open by the markup end with it.
  if (trace.enabled()) {
    for (std::size_t i = 0; i < enclosing.size(); ++i) trace.narrow("back.\n");
  }
  trace.flush();
  return true;
}

}  // namespace tintweave
