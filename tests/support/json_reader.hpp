/*
 * Parses JSON text into a tree of json_value by recursive descent. value() picks a reader from the
 * first character; the readers advance the shared position at_, and those for arrays and objects
 * call value() again for what they hold. A false result passes straight up and becomes nullopt, so
 * a half-filled tree is not handed out.
 */
#pragma once

// A strict reader of JSON (RFC 8259) for checking what the program writes:
// one value, nothing after it but white space, strings without raw control
// characters. Not for untrusted depth: it recurses once per nesting level.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf.hpp"

namespace tintweave::testing {

struct json_value {
  enum class kind { null, boolean, number, string, array, object } type = kind::null;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's value, UTF-8
  std::vector<json_value> items;
  // An object's members in order: names and values side by side (a pair
  // could not hold json_value while it is still incomplete).
  std::vector<std::string> names;
  std::vector<json_value> values;

  // The member named `key`; throws std::out_of_range when there is none.
  const json_value& operator[](std::string_view key) const;
};

// Out of the class, where json_value is complete.
inline const json_value& json_value::operator[](std::string_view key) const {
  // The first of duplicate names wins. A value that is no object has no names, so the lookup
  // throws.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key) return values[i];
  }
  throw std::out_of_range("no member " + std::string(key));
}

class json_reader {
 public:
  static std::optional<json_value> read(std::string_view text) {
    json_reader r(text);
    json_value v;
    if (!r.value(v)) return std::nullopt;
    r.skip_space();
    if (r.at_ != text.size()) return std::nullopt;
    return v;
  }

 private:
  explicit json_reader(std::string_view text) : text_(text) {}

  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // White space stays consumed even when the character is not there.
  bool take(char c) {
    skip_space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    // substr clips at the end of the text, so a cut-off word such as "tru" compares unequal.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool value(json_value& v) {
    skip_space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return object(v);
    if (c == '[') return array(v);
    if (c == '"') {
      v.type = json_value::kind::string;
      return string(v.text);
    }
    if (word("true") || word("false")) {
      v.type = json_value::kind::boolean;
      // Both words end in 'e'; the letter before it tells them apart, 'u' in "true" and 's' in
      // "false".
      v.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return true;
    }
    // Nothing to set: callers pass a fresh value, whose type is already null.
    if (word("null")) return true;
    return number(v);
  }

  bool number(json_value& v) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    // Counted from after the sign: "-" has no digits and "-07" has a leading zero, so both fail,
    // while "0" passes.
    if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) return false;
    v.type = json_value::kind::number;
    v.number = std::stod(std::string(text_.substr(start, at_ - start)));
    return true;
  }

  bool string(std::string& out) {
    // Callers have already seen the opening quote.
    ++at_;  // '"'
    wide_string decoded;
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_++];
      // Without the cast, where char is signed, bytes from 0x80 up would be negative and rejected
      // as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      const std::string_view simple = "\"\\/bfnrt";
      const std::string_view meant = "\"\\/\b\f\n\r\t";
      // The two strings run in parallel: 'n' is at index 5 in the first, and the line feed at
      // index 5 in the second.
      if (const auto i = simple.find(e); i != std::string_view::npos) {
        out += meant[i];
      } else if (e == 'u' && at_ + 4 <= text_.size()) {
        const auto unit = static_cast<char16_t>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
        at_ += 4;
        out += to_utf8(wide_string(1, unit));
      } else {
        return false;
      }
    }
    if (at_ >= text_.size()) return false;
    ++at_;
    wide_string check;
    return !decode_utf8(out, check);  // valid UTF-8 only
  }

  bool array(json_value& v) {
    ++at_;
    v.type = json_value::kind::array;
    // The empty array is taken here because the loop needs a value after each comma; that also
    // makes "[1,]" fail.
    if (take(']')) return true;
    do {
      v.items.emplace_back();
      if (!value(v.items.back())) return false;
    } while (take(','));
    return take(']');
  }

  bool object(json_value& v) {
    ++at_;
    v.type = json_value::kind::object;
    if (take('}')) return true;
    do {
      skip_space();
      std::string key;
      // The order matters: the bounds test guards the index, and string() steps over a quote
      // without checking it.
      if (at_ >= text_.size() || text_[at_] != '"' || !string(key) || !take(':')) return false;
      v.names.push_back(std::move(key));
      // Added right after its name, so both vectors keep the same length and index.
      v.values.emplace_back();
      if (!value(v.values.back())) return false;
    } while (take(','));
    return take('}');
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace tintweave::testing
