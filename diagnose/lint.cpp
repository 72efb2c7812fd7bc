/*
 * Notes markup that is accepted but probably does not do what its writer meant. The constructor
 * searches the whole text for page tags; after that on_token must get the tokens in markup order,
 * because each handler relies on what earlier ones left behind: the current tag and attribute,
 * their counters, and the stack of open formatting elements. Findings collect in notes_ as they
 * are found, and notes() returns a sorted copy with entity counts added. The names kept along the
 * way are views into the markup, which must outlive the linter.
 */
#include "diagnose/lint.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "diagnose/source_excerpt.hpp"
#include "markup/char_classes.hpp"
#include "markup/parse_color.hpp"
#include "text/surrogates.hpp"
#include "text/visible_text.hpp"
#include "tree/element_kinds.hpp"

namespace tintweave::diagnose {
namespace {

// Evaluated at compile time, so an element table without a font row stops the build instead of
// failing at run time.
constexpr wide_view font_tag = find_element_kind(node_kind::font)->tag;

// Tags that only a whole page has, in lower case.
constexpr std::array<wide_view, 4> page_names{u"!doctype", u"html", u"head", u"body"};
// The length of "!doctype". It bounds the scan in first_page_tag, so a longer entry in page_names
// needs a larger value here.
constexpr std::size_t longest_page_name = 8;

bool is_element(wide_view name) { return find_element_tag(name) != nullptr; }

// Folds A to Z and leaves other characters as they are, so the length does not change.
wide_string ascii_lower(wide_view text) {
  wide_string out(text);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

// One overload per kind of table lets in_other_case search plain names, element rows and colour
// rows with the same loop.
wide_view name_of(wide_view name) { return name; }
wide_view name_of(const element_kind& row) { return row.tag; }
wide_view name_of(const named_color& row) { return row.name; }

// The known name that `name` spells in another case, if any.
template <typename Rows>
wide_view in_other_case(const Rows& known_names, wide_view name) {
  // Just the searched name is lowered, so a table entry must be in lower case to be found: "HTML"
  // gives "html". An exact spelling matches too, so callers that mean a different case test for
  // that first.
  const wide_string lower = ascii_lower(name);
  for (const auto& known : known_names) {
    if (name_of(known) == lower) return name_of(known);
  }
  return {};
}

// "a, b and c"
std::string element_list() {
  std::string out;
  for (std::size_t i = 0; i < element_kinds.size(); ++i) {
    if (i > 0) out += i + 1 == element_kinds.size() ? " and " : ", ";
    out += printable(element_kinds[i].tag);
  }
  return out;
}

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool is_hex_digit(char16_t c) { return hex_digit(c) >= 0; }

bool is_page_name(wide_view name) { return !in_other_case(page_names, name).empty(); }

// The name of the first tag that only a whole HTML page has, in any case,
// wherever it stands: matching may stop before it (a page's "<!DOCTYPE html>"
// stops it at once).
std::optional<span> first_page_tag(wide_view text) {
  // Each '<' starts a new attempt: in "<<html>" the first has an empty name and the second gives
  // offset 2, length 4. A '/' ends the name at once, so "</html>" does not count.
  for (std::size_t lt = text.find(u'<'); lt != wide_view::npos; lt = text.find(u'<', lt + 1)) {
    std::size_t end = lt + 1;
    while (end < text.size() && end - lt <= longest_page_name && text[end] != u'>' && text[end] != u'/' &&
           text[end] != u'<' && !is_markup_space(text[end])) {
      ++end;
    }
    if (is_page_name(text.substr(lt + 1, end - lt - 1))) return span{lt + 1, end - lt - 1};
  }
  return std::nullopt;
}

// The length of the HTML entity that `text` starts with ('&', a name or
// '#' and a number, ';'), or 0 when it starts none.
std::size_t entity_length(wide_view text) {
  constexpr std::size_t longest_name = 32;
  // Eight hexadecimal digits just fit the 32-bit value that entity_meaning builds, so it cannot
  // overflow.
  constexpr std::size_t most_digits = 8;
  // Starts behind the '&', which the caller has already found.
  std::size_t i = 1;
  if (i < text.size() && text[i] == u'#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    if (hex) ++i;
    const std::size_t digits = i;
    while (i < text.size() && i - digits < most_digits && (hex ? is_hex_digit(text[i]) : is_digit(text[i]))) ++i;
    if (i == digits) return 0;
  } else {
    const std::size_t name = i;
    while (i < text.size() && i - name < longest_name && (is_letter(text[i]) || (i > name && is_digit(text[i])))) {
      ++i;
    }
    // A name needs two characters, the first a letter, so "&a;" in plain text is not taken for an
    // entity.
    if (i - name < 2) return 0;
  }
  // The ';' must follow directly: "&lt;" leaves i at 3 and gives 4, while "&lt " or a number with
  // a ninth digit gives 0.
  return i < text.size() && text[i] == u';' ? i + 1 : 0;
}

// What an entity stands for in HTML, as a note names it; empty when unknown.
std::string entity_meaning(wide_view entity) {
  // Expects a spelling that entity_length accepted: that is why the '&' and ';' can be cut off
  // blindly and body[1] exists after '#'. "&#x41;" leaves "#x41", which adds up to 4 * 16 + 1 =
  // 65.
  const wide_view body = entity.substr(1, entity.size() - 2);
  if (body[0] == u'#') {
    const bool hex = body[1] == u'x' || body[1] == u'X';
    char32_t value = 0;
    for (const char16_t c : body.substr(hex ? 2 : 1)) {
      // Setting bit 0x20 turns 'A' to 'F' into lower case, so one subtraction serves both cases.
      const char32_t digit = is_digit(c) ? c - u'0' : (c | 0x20) - u'a' + 10;
      value = value * (hex ? 16 : 10) + digit;
    }
    // Zero, values past the last code point and lone surrogates name no character, so the note
    // leaves the meaning out.
    if (value == 0 || value > 0x10FFFF || is_surrogate(value)) return {};
    return code_point_name(value);
  }
  constexpr std::array<std::pair<wide_view, const char*>, 6> named{{{u"amp", "'&'"},
                                                                    {u"lt", "'<'"},
                                                                    {u"gt", "'>'"},
                                                                    {u"quot", "'\"'"},
                                                                    {u"apos", "\"'\""},
                                                                    {u"nbsp", "a no-break space"}}};
  for (const auto& [name, meaning] : named) {
    if (name == body) return meaning;
  }
  return {};
}

// Appended rather than prefixed: GCC 12 warns wrongly (-Wrestrict) about a literal put before a temporary.
std::string quoted(wide_view text) { return std::string("'").append(printable(text)).append("'"); }
std::string tag(wide_view name) { return std::string("<").append(printable(name)).append(">"); }

}  // namespace

linter::linter(wide_view markup) : markup_(markup) {
  if (const auto page = first_page_tag(markup)) {
    page_ = true;
    note(page->offset, tag(markup.substr(page->offset, page->length)) +
                           " marks a whole HTML page: give only the text and its " + element_list() +
                           " elements, as in the page's body");
  }
}

std::vector<diagnostic> linter::notes() const {
  // Works on a copy, so calling this twice does not append the counts twice.
  std::vector<diagnostic> out = notes_;
  for (const auto& [spelling, use] : entities_) {
    // The counts go in before the sort, because use.note is an index in the order of finding and
    // sorting would make it point at another note.
    if (use.uses > 1) out[use.note].message += " (used " + std::to_string(use.uses) + " times)";
  }
  std::stable_sort(out.begin(), out.end(), before_in_markup);
  return out;
}

void linter::on_token(const token& t) {
  switch (t.kind) {
    case match_name::tag_begin:
      on_tag_begin(t);
      break;
    case match_name::key:
      on_key(t);
      break;
    case match_name::val:
      on_val(t);
      break;
    case match_name::tag_end:
      on_tag_end(t);
      break;
    case match_name::bare_element:
    case match_name::content:
      on_text(t);
      break;
  }
}

void linter::on_tag_begin(const token& t) {
  // Attribute state belongs to one tag. Without this reset a 'color' on the previous tag would
  // make the first one here look like a second.
  tag_ = markup_.substr(t.offset, t.length);
  key_ = {};
  colour_keys_ = 0;
  if (is_element(tag_)) {
    // Unknown elements are not pushed, yet on_tag_end pops for their end tags as well. The end tag
    // of an unknown element inside <b> therefore closes <b>, and gets a note for it.
    open_.push_back({tag_});
  } else if (const wide_view known = in_other_case(element_kinds, tag_); !known.empty()) {
    note(t.offset, tag(tag_) + " is not " + tag(known) + ": element names are case-sensitive, so it formats nothing");
  } else if (!page_ || !is_page_name(tag_)) {  // the page's own tags: its note says it
    note(t.offset, "unknown element " + tag(tag_) + ": it is accepted and formats nothing");
  }
}

void linter::on_key(const token& t) {
  key_ = markup_.substr(t.offset, t.length);
  values_ = 0;
  // The counter moves for 'color' alone, and comparing with exactly 2 gives one note per tag even
  // when a third follows.
  if (key_ == u"color" && ++colour_keys_ == 2) {
    note(t.offset, "a second 'color' on one tag: the later value wins");
  }
  if (tag_ == font_tag && key_ != u"color") {
    note(t.offset, "attribute " + quoted(key_) + " is ignored: <font> takes only 'color'");
  } else if (tag_ != font_tag && key_ == u"color") {
    // An unknown element opens nothing, so an enclosing <font> is still innermost and receives the
    // colour. A known element has just been pushed on top of it and keeps the colour from reaching
    // it.
    const bool recolours = !is_element(tag_) && !open_.empty() && open_.back().name == font_tag;
    note(t.offset, "'color' belongs on <font>: on " + tag(tag_) +
                       (recolours ? " it recolours the enclosing <font>" : " it is ignored"));
  }
}

void linter::on_val(const token& t) {
  if (key_ != u"color") return;
  // Counted before the font test below, so a repeated value is noted on other tags too.
  if (++values_ == 2) note(t.offset, "a second value for 'color' right after the first: the later one wins");
  // Only a value that reaches a font element is rendered.
  if (open_.empty() || open_.back().name != font_tag) return;
  const wide_view value = markup_.substr(t.offset, t.length);
  if (value.starts_with(u'#')) {
    const wide_view digits = value.substr(1);
    // "#f00" gets a note that it is read as #000f00, not as a short form of #ff0000.
    if (digits.size() == 3 && is_hex_digit(digits[0]) && is_hex_digit(digits[1]) && is_hex_digit(digits[2])) {
      note(t.offset, quoted(value) + " is read as #000" + printable(digits) + ", not as a short form of #" +
                         printable(wide_string{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]}));
    } else if (!scan_hex(digits)) {
      note(t.offset, quoted(value) + " holds no hexadecimal number: it is rendered black");
    }
    // Values with '#' end here and are not looked up among the colour names.
    return;
  }
  for (const named_color& colour : named_colors) {
    if (colour.name == value) return;
  }
  if (const wide_view known = in_other_case(named_colors, value); !known.empty()) {
    note(t.offset, "colour " + quoted(value) + " is not " + quoted(known) +
                       ": colour names are case-sensitive, so it is rendered black");
  } else {
    note(t.offset, "unknown colour " + quoted(value) + " is rendered black");
  }
}

void linter::on_tag_end(const token& t) {
  tag_ = {};
  if (open_.empty()) return;  // the tree's root is never closed
  const wide_view name = markup_.substr(t.offset, t.length);
  const wide_view closed = open_.back().name;
  // `closed` stays valid after the pop, since it views the markup and not the stack entry.
  open_.pop_back();
  if (name != closed) {
    note(t.offset, "</" + printable(name) + "> closes " + tag(closed) +
                       ": an end tag closes the innermost open element, whatever its name");
  }
}

// One note for each spelling, at its first use: a text of escaped HTML
// would otherwise get one on every line.
void linter::on_text(const token& t) {
  const wide_view text = markup_.substr(t.offset, t.length);
  for (std::size_t amp = text.find(u'&'); amp != wide_view::npos; amp = text.find(u'&', amp + 1)) {
    const std::size_t length = entity_length(text.substr(amp));
    if (length == 0) continue;
    const wide_view entity = text.substr(amp, length);
    // The index stored is that of the note about to be added, so nothing may be put into notes_
    // between this line and the note() call below. For a spelling seen before, try_emplace keeps
    // the old entry and just the count grows.
    const auto [use, first] = entities_.try_emplace(entity, entity_use{notes_.size(), 0});
    ++use->second.uses;
    if (first) {
      const std::string meaning = entity_meaning(entity);
      note(t.offset + amp, quoted(entity) + " is kept as typed" + (meaning.empty() ? "" : ", not read as " + meaning) +
                               ": the markup has no entities");
    }
    // Leaves amp on the ';', and the loop searches on from the next unit: "&amp;lt;" is one entity
    // of length 5, and "lt;" after it is plain text.
    amp += length - 1;
  }
}

}  // namespace tintweave::diagnose
