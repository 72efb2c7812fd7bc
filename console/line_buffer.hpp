#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "console/console_writer.hpp"
#include "console/line_piece.hpp"
#include "text/utf.hpp"

namespace tintweave {

// Gathers the pieces of many short lines (the parse report's, the trace's)
// and hands them to a console_writer as one write, instead of a call per
// piece. Wide text is gathered as UTF-8 where the writer would make just
// that of it; otherwise (a terminal, which shows the user's controls), and
// when it is long, it goes to the writer as wide text, in order after what
// was gathered. Call flush() at the end.
class line_buffer {
 public:
  explicit line_buffer(console_writer& out)
      : out_(out), p_(buffer_.data()), end_(p_), enabled_(out.enabled()), wide_is_utf8_(out.wide_is_utf8()) {}
  // Lines gathered before an exception ended the work still go out, as they
  // did when each went out on its own; a failure to write them then has no
  // one left to tell.
  ~line_buffer() {
    try {
      flush();
    } catch (...) {
    }
  }
  line_buffer(const line_buffer&) = delete;
  line_buffer& operator=(const line_buffer&) = delete;

  // Whether the writer takes the lines, as it said when the buffer last
  // went to it: a writer may stop taking them (the dialog abandoning a
  // conversion), and then formatting them is work thrown away.
  bool enabled() const { return enabled_; }

  // Room for `n` more bytes: write them through the pointer returned, then
  // hand the end of what was written to commit().
  char* room(std::size_t n) {
    if (n > static_cast<std::size_t>(end_ - p_)) make_room(n);
    return p_;
  }
  void commit(char* end) { p_ = end; }

  void narrow(std::string_view text) {
    char* p = room(text.size());
    commit(std::copy(text.begin(), text.end(), p));
  }
  // A literal: its size is known, so the copy is a few moves, not a call.
  template <std::size_t n>
  void narrow(const char (&text)[n]) {
    char* p = room(n - 1);
    std::memcpy(p, text, n - 1);
    commit(p + n - 1);
  }
  void piece(const line_piece& words) { commit(words.copy_to(room(line_piece::capacity))); }
  void wide(wide_view text) {
    if (gathers(text)) {
      commit(put_wide(room(most_utf8_per_unit * text.size()), text));
    } else {
      flush();
      out_.write_wide(text);
    }
  }
  // Whether wide() gathers `text`, as UTF-8 of at most most_utf8_per_unit
  // bytes a unit: then a line may take the room for it with its other
  // pieces in one step, and write it there with put_wide().
  bool gathers(wide_view text) const { return wide_is_utf8_ && text.size() <= longest_gathered_wide; }
  // Whether wide text is gathered at all: any text short enough then is.
  bool gathers_utf8() const { return wide_is_utf8_; }
  static char* put_wide(char* p, wide_view text) { return encode_utf8(text, p); }
  void flush();

 private:
  static constexpr std::size_t block_size = 1 << 16;
  static constexpr std::size_t longest_gathered_wide = 1 << 12;
  void make_room(std::size_t n);

  console_writer& out_;
  std::string buffer_;
  // The end of the bytes gathered in buffer_, and of the buffer: pointers,
  // as the lines' many small pieces each move the one and test the other.
  char* p_;
  char* end_;
  bool enabled_;
  bool wide_is_utf8_;
};

}  // namespace tintweave
