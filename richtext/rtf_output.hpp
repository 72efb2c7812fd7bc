#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "richtext/rtf_writer.hpp"
#include "text/wide_string.hpp"

namespace tintweave::richtext::detail {

// Writes control words and text into a buffer that goes to the sink
// whenever the next thing to write might not fit, putting the space that
// ends a control word only where a plain character would otherwise run into
// it. The text loops write through a local pointer: stores through a char
// pointer may alias any member, which would keep the compiler reloading them.
class rtf_output {
 public:
  explicit rtf_output(const byte_sink& sink)
      : sink_(sink), buffer_(new char[capacity]), p_(buffer_.get()) {}  // left unzeroed

  void control(std::string_view word) {
    put(word);
    open_word_ = true;
  }
  void control(std::string_view word, long parameter) {
    make_room(word.size() + max_digits);
    p_ = std::copy(word.begin(), word.end(), p_);
    p_ = std::to_chars(p_, p_ + max_digits, parameter).ptr;
    open_word_ = true;
  }
  void raw(std::string_view text) {
    put(text);
    open_word_ = false;
  }
  // Fallback bytes beyond ASCII only make sense in a font of the document's
  // code page; elsewhere a reader would decode them in the font's own.
  void set_windows_1252(bool on) { windows_1252_ = on; }

  // What a run's text switches between where its script changes: the
  // control words that go into each script from the other (its font and
  // language), and whether that script's font takes Windows-1252 fallback
  // bytes. Index 1 is Japanese.
  static constexpr std::size_t max_switch_bytes = 32;
  struct script_switch {
    // Copied whole, a copy of fixed size, and the pointer moved on by size:
    // a font's number and a language take at most 31 bytes.
    char into[2][max_switch_bytes];
    unsigned char size[2];
    bool windows_1252[2];
    void set(bool japanese, std::string_view words) {
      std::copy(words.begin(), words.end(), into[japanese]);
      size[japanese] = static_cast<unsigned char>(words.size());
    }
  };

  // Writes the body text of a run that begins in the script `japanese` (a
  // low surrogate goes with its high half), switching as `to` says where the
  // script changes, and returns the script it ends in. Breaks and the layout
  // controls go as their control words. A slice at a time, so that the
  // buffer's room is checked once per slice rather than per unit.
  bool run_text(wide_view text, bool japanese, const script_switch& to);

  // Text of a destination such as a title or a face name, where a break or a
  // tab has no place: every control character as \uN.
  void destination_text(wide_view text);

  // Hands what is buffered to the sink.
  void pass_on() {
    if (p_ == buffer_.get()) return;
    sink_({buffer_.get(), static_cast<std::size_t>(p_ - buffer_.get())});
    p_ = buffer_.get();
  }

 private:
  static constexpr std::size_t capacity = 1 << 18;
  static constexpr std::size_t slice_units = 1 << 12;
  static constexpr std::size_t max_digits = 24;
  // \u-32768\'3f, or a control word and the space a plain character after
  // it needs.
  static constexpr std::size_t max_unit_bytes = 12;

  void make_room(std::size_t n) {
    if (static_cast<std::size_t>(buffer_.get() + capacity - p_) < n) pass_on();
  }
  // For a loop that writes through a local pointer: the write position, given
  // as `p` (written up to there), with room for `n` bytes after it.
  char* room_from(char* p, std::size_t n) {
    p_ = p;
    make_room(n);
    return p_;
  }
  void put(std::string_view text) {
    make_room(text.size());
    if (text.size() > capacity) {
      sink_(text);
      return;
    }
    p_ = std::copy(text.begin(), text.end(), p_);
  }
  static char* put(char* p, std::string_view text) { return std::copy(text.begin(), text.end(), p); }

  // Printable ASCII that stands for itself in RTF.
  static constexpr std::array<bool, 128> plain_ascii = [] {
    std::array<bool, 128> table{};
    for (char c = 0x20; c < 0x7F; ++c) table[static_cast<unsigned char>(c)] = c != '\\' && c != '{' && c != '}';
    return table;
  }();
  static bool plain(char16_t c) { return c < 128 && plain_ascii[c]; }

  // The pointer forms of control() and raw(), and the space that ends a
  // control word before a plain character, for the text loops.
  static char* put_control(char* p, std::string_view word, bool& open) {
    open = true;
    return put(p, word);
  }
  static char* put_raw(char* p, std::string_view text, bool& open) {
    open = false;
    return put(p, text);
  }
  static char* end_word(char* p, bool& open) {
    *p = ' ';
    p += open;
    open = false;
    return p;
  }

  char* body_unit(char* p, char16_t c, bool& open);
  char* character(char* p, char16_t c, bool& open);
  char* unicode(char* p, char16_t c, bool& open);
  [[gnu::noinline]] void make_prefix(char16_t c);
  static std::size_t copy_plain(const char16_t* from, std::size_t n, char*& p);

  struct unicode_prefix {
    char bytes[11];  // \u-32768\' at the longest
    unsigned char size;
    char fallback[2][2];  // the fallback byte in hex, outside a Windows-1252 font and in one
  };
  // The entries are left unzeroed, pages of units never written never
  // touched: zeroing all 1 MiB cost a short document more than the rest of
  // its conversion. A bit per unit says which entries are made.
  struct unicode_prefix_table {
    std::array<std::uint64_t, 0x10000 / 64> made{};
    unicode_prefix entries[0x10000];
  };

  const byte_sink& sink_;
  std::unique_ptr<char[]> buffer_;
  char* p_;
  bool open_word_ = false;
  bool windows_1252_ = true;
  std::unique_ptr<unicode_prefix_table> unicode_prefixes_{new unicode_prefix_table};
};

}  // namespace tintweave::richtext::detail
