#include "render/render_document.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "console/line_buffer.hpp"
#include "render/tag_format.hpp"
#include "tree/element_kinds.hpp"

namespace tintweave {
namespace {

// The walk's state at one level: which child comes next and the format in force.
struct render_frame {
  const node* next_child;
  char_format format;
};

// Inserts one run at `position` and returns the position after it: the
// control keeps each CR LF pair as one character.
std::int32_t render_text(wide_view text, const char_format& format, std::int32_t position, rich_edit& control,
                         line_buffer& trace) {
  if (trace.enabled()) {
    // "text : %s\n (%d,%d,%d)\n idx %d to end\n"
    trace.narrow("text : ");
    trace.wide(text);
    char* p = trace.room(112);  // four numbers of 20 digits and the words
    const auto number = [&p](std::int64_t n) { p = std::to_chars(p, p + 20, n).ptr; };
    const auto put = [&p](std::string_view s) { p = std::copy(s.begin(), s.end(), p); };
    put("\n (");
    number(red_of(format.crTextColor));
    put(",");
    number(green_of(format.crTextColor));
    put(",");
    number(blue_of(format.crTextColor));
    put(")\n idx ");
    number(position);
    put(" to end\n");
    trace.commit(p);
  }
  control.set_selection({position, position});
  control.replace_selection(text);
  control.set_selection({position, -1});
  char_format sent = format;
  sent.cbSize = char_format_size;
  control.set_selection_format(sent);

  // Pairs cannot overlap, so counting every CR followed by LF counts them;
  // written without branches, so that the compiler can vectorise the loop.
  std::int32_t pairs = 0;
  for (std::size_t at = 1; at < text.size(); ++at)
    pairs += static_cast<std::int32_t>(text[at - 1] == u'\r') & static_cast<std::int32_t>(text[at] == u'\n');
  if (trace.enabled()) {
    for (std::int32_t i = 0; i < pairs; ++i) trace.narrow(" ret found.\n");
  }
  return position + static_cast<std::int32_t>(text.size()) - pairs;
}

}  // namespace

bool render_document(const tree_builder& builder, rich_edit& control, console_writer& out) {
  render_frame current{builder.root().first_child(), base_char_format()};
  control.set_default_format(current.format);
  std::int32_t position = 0;
  std::vector<render_frame> frame_stack;
  control.set_text(u"");
  // The trace's lines, gathered; none are made when no one reads them.
  line_buffer trace(out);

  for (;;) {
    if (const node* child = current.next_child) {
      current.next_child = child->next_sibling();
      if (child->kind == node_kind::text) {
        const wide_view text = static_cast<const text_node*>(child)->text(builder.source());
        position = render_text(text, current.format, position, control, trace);
      } else if (const element_kind* row = find_element_kind(child->kind)) {
        if (trace.enabled()) trace.narrow(row->enter);
        frame_stack.push_back(current);
        apply_tag_format(*child, current.format);
        current.next_child = child->first_child();
      }
    } else {
      if (frame_stack.empty()) break;
      if (trace.enabled()) trace.narrow("back.\n");
      current = frame_stack.back();
      frame_stack.pop_back();
    }
  }
  trace.flush();
  return true;
}

}  // namespace tintweave
