#include "diagnose/lint.hpp"

#include <array>

#include "diagnose/source_excerpt.hpp"

namespace tintweave::diagnose {
namespace {

constexpr std::array<wide_view, 5> element_names{u"font", u"s", u"b", u"i", u"u"};
constexpr std::array<wide_view, 16> colour_names{u"black", u"gray", u"silver", u"white",   u"red",    u"yellow",
                                                 u"lime",  u"aqua", u"blue",   u"fuchsia", u"maroon", u"olive",
                                                 u"green", u"teal", u"navy",   u"purple"};

bool is_element(wide_view name) {
  for (const wide_view e : element_names) {
    if (e == name) return true;
  }
  return false;
}

wide_string ascii_lower(wide_view text) {
  wide_string out(text);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

// The known name that `name` spells in another case, if any.
template <std::size_t N>
wide_view in_other_case(const std::array<wide_view, N>& names, wide_view name) {
  const wide_string lower = ascii_lower(name);
  for (const wide_view known : names) {
    if (known == lower) return known;
  }
  return {};
}

bool is_hex_digit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether %x finds a number at the start of `digits`: white space, a sign
// and "0x" may come first.
bool has_hex_number(wide_view digits) {
  std::size_t i = 0;
  while (i < digits.size() && (digits[i] == u' ' || (digits[i] >= u'\t' && digits[i] <= u'\r'))) ++i;
  if (i < digits.size() && (digits[i] == u'+' || digits[i] == u'-')) ++i;
  return i < digits.size() && is_hex_digit(digits[i]);  // a "0x" prefix begins with a digit too
}

// Appended rather than prefixed: GCC 12 warns wrongly (-Wrestrict) about a literal put before a temporary.
std::string quoted(wide_view text) { return std::string("'").append(printable(text)).append("'"); }
std::string tag(wide_view name) { return std::string("<").append(printable(name)).append(">"); }

}  // namespace

void linter::on_token(const token& t) {
  switch (t.kind) {
    case match_kind::tag_begin:
      on_tag_begin(t);
      break;
    case match_kind::key:
      on_key(t);
      break;
    case match_kind::val:
      on_val(t);
      break;
    case match_kind::tag_end:
      on_tag_end(t);
      break;
    case match_kind::bare_element:
    case match_kind::content:
      break;
  }
}

void linter::on_tag_begin(const token& t) {
  tag_ = markup_.substr(t.offset, t.length);
  key_ = {};
  colour_keys_ = 0;
  if (is_element(tag_)) {
    open_.push_back({tag_});
  } else if (const wide_view known = in_other_case(element_names, tag_); !known.empty()) {
    note(t.offset, tag(tag_) + " is not " + tag(known) + ": element names are case-sensitive, so it formats nothing");
  } else {
    note(t.offset, "unknown element " + tag(tag_) + ": it is accepted and formats nothing");
  }
}

void linter::on_key(const token& t) {
  key_ = markup_.substr(t.offset, t.length);
  values_ = 0;
  if (key_ == u"color" && ++colour_keys_ == 2) {
    note(t.offset, "a second 'color' on one tag: the later value wins");
  }
  if (tag_ == u"font" && key_ != u"color") {
    note(t.offset, "attribute " + quoted(key_) + " is ignored: <font> takes only 'color'");
  } else if (tag_ != u"font" && key_ == u"color") {
    const bool recolours = !is_element(tag_) && !open_.empty() && open_.back().name == u"font";
    note(t.offset, "'color' belongs on <font>: on " + tag(tag_) +
                       (recolours ? " it recolours the enclosing <font>" : " it is ignored"));
  }
}

void linter::on_val(const token& t) {
  if (key_ != u"color") return;
  if (++values_ == 2) note(t.offset, "a second value for 'color' right after the first: the later one wins");
  // Only a value that reaches a font element is rendered.
  if (open_.empty() || open_.back().name != u"font") return;
  const wide_view value = markup_.substr(t.offset, t.length);
  if (value.starts_with(u'#')) {
    const wide_view digits = value.substr(1);
    if (digits.size() == 3 && is_hex_digit(digits[0]) && is_hex_digit(digits[1]) && is_hex_digit(digits[2])) {
      note(t.offset, quoted(value) + " is read as #000" + printable(digits) + ", not as a short form of #" +
                         printable(wide_string{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]}));
    } else if (!has_hex_number(digits)) {
      note(t.offset, quoted(value) + " holds no hexadecimal number: it is rendered black");
    }
    return;
  }
  for (const wide_view name : colour_names) {
    if (name == value) return;
  }
  if (const wide_view known = in_other_case(colour_names, value); !known.empty()) {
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
  open_.pop_back();
  if (name != closed) {
    note(t.offset, "</" + printable(name) + "> closes " + tag(closed) +
                       ": an end tag closes the innermost open element, whatever its name");
  }
}

}  // namespace tintweave::diagnose
