#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/wide_string.hpp"
#include "tree/char_format.hpp"

namespace tintweave {

// Kind codes stored in every node; readers switch on these.
namespace node_kind {
constexpr std::int32_t text = 0;
constexpr std::int32_t font = 1;
constexpr std::int32_t s = 2;
constexpr std::int32_t b = 3;
constexpr std::int32_t i = 4;
constexpr std::int32_t u = 5;
// Ends the innermost element whose start came before it; past the element
// kinds, so that a new one takes the next code.
constexpr std::int32_t end = 255;
}  // namespace node_kind

// One node of a tree held in document order (tree_builder): a text run, the
// start of an element (font, s, b, i, u), or the end of one. An element's
// children are the nodes between its start and its end: the order alone
// gives the structure, so a node needs no links.
class node {
 public:
  // A run of text: the stretch [offset, offset + length) of the tree's
  // source, held as where it lies rather than as a copy.
  static constexpr node text_run(std::uint32_t offset, std::uint32_t length) {
    return node(node_kind::text, offset, length);
  }
  // The start of an element of `kind` (font to u); a font without colour.
  static constexpr node start(std::int32_t kind) { return node(kind, 0, 0); }
  static constexpr node end() { return node(node_kind::end, 0, 0); }
  std::int32_t kind;

  // A text run's place in the source, in UTF-16 code units.
  std::size_t offset() const { return first_; }
  std::size_t length() const { return second_; }
  // The matched text exactly as matched, from `source`, the markup parsed.
  wide_view text(wide_view source) const { return source.substr(first_, second_); }

  // A font's colour: absent until a "color" attribute is read for it, and
  // for every other kind.
  std::optional<colorref> color() const {
    return kind == node_kind::font && second_ ? std::optional<colorref>(first_) : std::nullopt;
  }
  // Only a font's start shows a colour.
  void set_color(colorref color) {
    first_ = color;
    second_ = 1;
  }

 private:
  friend class tree_builder;  // keeps the kind and the two numbers in lists of their own
  constexpr node(std::int32_t kind, std::uint32_t first, std::uint32_t second)
      : kind(kind), first_(first), second_(second) {}

  // A text run: its offset and length. A font: its colour, and 1 when it has one.
  std::uint32_t first_;
  std::uint32_t second_;
};

}  // namespace tintweave
