#include "diagnose/source_excerpt.hpp"

#include <utility>
#include <vector>

#include "diagnose/display_width.hpp"
#include "diagnose/source_location.hpp"
#include "text/surrogates.hpp"
#include "text/utf.hpp"
#include "text/visible_text.hpp"

namespace tintweave::diagnose {
namespace {

// One character as it is shown.
struct shown_char {
  std::size_t offset;  // of its first UTF-16 unit
  std::string text;    // UTF-8
  std::size_t cells;   // a tab counts as one here, for the window only
  bool tab;
};

// The characters of text[begin, end), each with how it is shown.
std::vector<shown_char> shown_chars(wide_view text, std::size_t begin, std::size_t end) {
  std::vector<shown_char> out;
  for (std::size_t i = begin; i < end;) {
    std::size_t units = 1;
    char32_t c = text[i];
    if (is_high_surrogate(text[i]) && i + 1 < end && is_low_surrogate(text[i + 1])) {
      c = from_surrogates(c, text[i + 1]);
      units = 2;
    }
    if (c == U'\t') {
      out.push_back({i, "\t", 1, true});
    } else if (is_hidden_in_messages(c)) {
      std::string code = code_notation(c);
      const std::size_t cells = code.size();
      out.push_back({i, std::move(code), cells, false});
    } else {
      out.push_back({i, to_utf8(text.substr(i, units)), static_cast<std::size_t>(display_width(c)), false});
    }
    i += units;
  }
  return out;
}

}  // namespace

std::string source_excerpt(wide_view text, std::size_t offset, std::string_view caret_on, std::string_view caret_off) {
  const line_extent line = line_around(text, offset);
  // Only the neighbourhood of the caret is looked at, however long the line.
  const std::size_t reach = 2 * excerpt_width;
  std::size_t begin = offset > line.begin + reach ? offset - reach : line.begin;
  if (begin > line.begin && is_low_surrogate(text[begin])) --begin;
  const std::size_t end = line.end > offset + reach ? offset + reach : line.end;
  const std::vector<shown_char> chars = shown_chars(text, begin, end);
  std::size_t caret = 0;  // index of the character the caret stands under
  while (caret < chars.size() && chars[caret].offset < offset) ++caret;

  // The window: everything if it fits, else some 40 cells before the caret and as many after.
  std::size_t first = 0;
  std::size_t last = chars.size();
  std::size_t total = 0;
  for (const auto& c : chars) total += c.cells;
  if (total > excerpt_width || begin > line.begin || end < line.end) {
    const std::size_t half = excerpt_width / 2;
    std::size_t cells = 0;
    first = caret;
    while (first > 0 && cells + chars[first - 1].cells <= half) cells += chars[--first].cells;
    last = caret;
    while (last < chars.size() && cells + chars[last].cells <= excerpt_width) cells += chars[last++].cells;
  }

  std::string shown = "  ";
  std::string marker = "  ";
  if (first > 0 || begin > line.begin) {
    shown += "...";
    marker += "   ";
  }
  for (std::size_t i = first; i < last; ++i) {
    shown += chars[i].text;
    if (i < caret) marker += chars[i].tab ? std::string("\t") : std::string(chars[i].cells, ' ');
  }
  if (last < chars.size() || end < line.end) shown += "...";
  marker.append(caret_on).append("^").append(caret_off);
  return shown + "\n" + marker + "\n";
}

std::string printable(wide_view text, std::size_t max_characters) {
  std::string out;
  const std::size_t units = text.size() < 2 * max_characters + 2 ? text.size() : 2 * max_characters + 2;
  const std::vector<shown_char> chars = shown_chars(text, 0, units);
  for (std::size_t i = 0; i < chars.size() && i < max_characters; ++i) out += chars[i].text;
  if (chars.size() > max_characters || units < text.size()) out += "...";
  return out;
}

}  // namespace tintweave::diagnose
