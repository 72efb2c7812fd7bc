#include "render/render_document.hpp"

#include <vector>

#include "render/tag_format.hpp"

namespace tintweave {
namespace {

// The walk's state at one level: which child comes next and the format in force.
struct render_frame {
  const node* next_child;
  char_format format;
};

const char* enter_line(std::int32_t kind) {
  switch (kind) {
    case node_kind::font:
      return "font tag, enter ...\n";
    case node_kind::s:
      return "s tag, enter ...\n";
    case node_kind::b:
      return "b tag, enter ...\n";
    case node_kind::i:
      return "i tag, enter ...\n";
    case node_kind::u:
      return "u tag, enter ...\n";
    default:
      return nullptr;
  }
}

// Inserts one run at `position` and returns the position after it: the
// control keeps each CR LF pair as one character.
std::int32_t render_text(wide_view text, const char_format& format, std::int32_t position, rich_edit& control,
                         console_writer& out) {
  if (out.enabled()) {
    out << "text : " << text << "\n";
    out << " (" << std::int64_t{red_of(format.crTextColor)} << "," << std::int64_t{green_of(format.crTextColor)}
        << "," << std::int64_t{blue_of(format.crTextColor)} << ")\n";
    out << " idx " << std::int64_t{position} << " to end\n";
  }
  control.set_selection({position, position});
  control.replace_selection(text);
  control.set_selection({position, -1});
  char_format sent = format;
  sent.cbSize = char_format_size;
  control.set_selection_format(sent);

  std::int32_t pairs = 0;
  for (std::size_t at = text.find(u"\r\n"); at != wide_view::npos; at = text.find(u"\r\n", at + 2)) {
    ++pairs;
    out << " ret found.\n";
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

  for (;;) {
    if (const node* child = current.next_child) {
      current.next_child = child->next_sibling();
      if (child->kind == node_kind::text) {
        const wide_view text = static_cast<const text_node*>(child)->text(builder.source());
        position = render_text(text, current.format, position, control, out);
      } else if (const char* line = enter_line(child->kind)) {
        out << line;
        frame_stack.push_back(current);
        apply_tag_format(*child, current.format);
        current.next_child = child->first_child();
      }
    } else {
      if (frame_stack.empty()) break;
      out << "back.\n";
      current = frame_stack.back();
      frame_stack.pop_back();
    }
  }
  return true;
}

}  // namespace tintweave
