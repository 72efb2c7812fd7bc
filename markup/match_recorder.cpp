#include "markup/match_recorder.hpp"

#include "markup/parse_color.hpp"

namespace tintweave {
namespace {

wide_string& last_key_storage() {
  static wide_string key;
  return key;
}

// The element a start tag opens, or nullptr for a name outside the five.
node* make_element(wide_view name) {
  if (name == u"font") return new font_node;
  if (name == u"s") return new s_node;
  if (name == u"b") return new b_node;
  if (name == u"i") return new i_node;
  if (name == u"u") return new u_node;
  return nullptr;
}

}  // namespace

const wide_string& last_key() { return last_key_storage(); }

void match_recorder::record(wide_view text) const {
  result->names.push_back(match_name);
  result->values.push_back(text);
  build_tree(*result, match_name, text);
}

void build_tree(parse_result& result, wide_view match_name, wide_view text) {
  tree_builder& tree = result.builder;
  if (match_name == u"bare-element" || match_name == u"content") {
    tree.innermost().add_child(new text_node(wide_string(text)));
  } else if (match_name == u"tag-begin") {
    if (node* element = make_element(text)) tree.open_node(element);
  } else if (match_name == u"tag-end") {
    tree.close_node();
  } else if (match_name == u"key") {
    last_key_storage() = text;
  } else if (match_name == u"val") {
    node& innermost = tree.innermost();
    if (last_key_storage() == u"color" && innermost.kind == node_kind::font) {
      static_cast<font_node&>(innermost).color = parse_color(text);
    }
  }
}

}  // namespace tintweave
