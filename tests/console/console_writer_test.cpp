/*
 * Checks that console output arrives complete, in order and in the right encoding. The buffered
 * console is driven through a subclass that appends emitted bytes to a string, so a test flushes
 * before it compares the bytes. The line buffer is driven against a writer that logs each call,
 * which shows how pieces were grouped as well as what they said. Expected text is UTF-8
 * throughout, with wide input converted for the comparison.
 */
#include "console/console_writer.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "console/buffered_console.hpp"
#include "console/line_buffer.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;

// The buffered console with the device replaced by a string; `fail_with`
// makes every write fail as a full disk or a closed pipe would.
class captured_console final : public detail::buffered_console {
 public:
  explicit captured_console(bool terminal = false) { show_controls(terminal); }
  std::string device;
  int emits = 0;
  std::error_code fail_with;

 protected:
  std::error_code emit(std::string_view bytes) override {
    // Counted before the failure check, so a failed attempt counts too; the failed-write test
    // relies on this to see that there was exactly one attempt.
    ++emits;
    if (fail_with) return fail_with;
    device.append(bytes);
    return {};
  }
};

TEST(buffered_console, narrow_and_wide_pieces_keep_their_order) {
  captured_console out;
  out << "a" << u"\u8D64" << std::int64_t{-42} << u"\U0001F600" << "\n";
  EXPECT_EQ(out.device, "") << "nothing reaches the device before a flush or a full buffer";
  out.flush();
  EXPECT_EQ(out.device, "a\xE8\xB5\xA4-42\xF0\x9F\x98\x80\n");
}

TEST(buffered_console, long_text_is_written_whole_and_pairs_are_never_split) {
  // Surrogate pairs on every boundary the writer might cut at.
  wide_string text;
  // Three pieces make a period of four units: the pair takes two, each x one. Shifting by 0 to 3
  // units therefore puts a pair across any given cut position for some offset.
  for (int i = 0; i < 100000; ++i) text += (i % 3 == 0) ? wide_view(u"\U0001F600") : wide_view(u"x");
  for (std::size_t offset = 0; offset < 4; ++offset) {  // a pair and two letters: four units
    captured_console out;
    const wide_string shifted = wide_string(offset, u'y') + text;
    out << wide_view(shifted);
    out.flush();
    EXPECT_EQ(out.device, to_utf8(shifted)) << "offset " << offset;
    // A pair cut in two would be converted as two lone surrogates, each becoming EF BF BD.
    EXPECT_EQ(out.device.find("\xEF\xBF\xBD"), std::string::npos) << "a pair became U+FFFD";
    EXPECT_GT(out.emits, 1) << "a long text goes out in more than one write";
  }
}

TEST(buffered_console, a_failed_write_is_kept_and_ends_the_output) {
  captured_console out;
  out << "first";
  out.fail_with = std::make_error_code(std::errc::no_space_on_device);
  out.flush();
  EXPECT_EQ(out.write_error(), std::errc::no_space_on_device);
  // The device would accept writes again from here, so an empty device and a single emit show that
  // the console itself remembers the failure.
  out.fail_with = {};
  out << "second" << u"wide";
  out.flush();
  EXPECT_EQ(out.device, "") << "nothing is written after the first failure";
  EXPECT_EQ(out.emits, 1);
  EXPECT_EQ(out.write_error(), std::errc::no_space_on_device) << "the first error stays";
}

TEST(buffered_console, a_terminal_sees_the_controls_of_wide_text_not_their_effect) {
  // Caret notation flips bit 0x40: 0x1b gives '[', 0x07 gives 'G' and 0x7f gives '?'. U+009B lies
  // outside ASCII and is shown by its code point, while tab, CR and LF pass unchanged.
  const wide_view markup = u"a\x1b]0;title\x07\tb\r\nc\x7f\x9b";
  captured_console terminal(true);
  terminal << "\x1b[1m" << markup;
  terminal.flush();
  EXPECT_EQ(terminal.device, "\x1b[1ma^[]0;title^G\tb\r\nc^?<U+009B>")
      << "the program's own narrow text passes; the markup's ESC, BEL, DEL and CSI are shown";
  captured_console pipe;
  pipe << markup;
  pipe.flush();
  EXPECT_EQ(pipe.device, to_utf8(markup)) << "a file or a pipe gets every byte";
}

TEST(buffered_console, narrow_text_longer_than_the_buffer_keeps_its_place) {
  const std::string long_text(200000, 'n');
  captured_console out;
  out << "before" << u"\u8D64" << long_text << "after";
  out.flush();
  EXPECT_EQ(out.device, "before\xE8\xB5\xA4" + long_text + "after");
}

// Records each call, to see what the line buffer hands over and when.
class call_log final : public console_writer {
 public:
  // The text is copied because a view is only good while the caller's storage holds it. The
  // two-character prefix tells the kinds of call apart and is cut off again with substr(2) where
  // only the text matters.
  void write_narrow(std::string_view text) override { calls.push_back("n:" + std::string(text)); }
  void write_wide(wide_view text) override { calls.push_back("w:" + to_utf8(text)); }
  bool enabled() const override { return taking; }
  bool wide_is_utf8() const override { return utf8; }
  std::vector<std::string> calls;
  bool taking = true;
  bool utf8 = false;
};

TEST(line_buffer, gathers_narrow_pieces_into_one_write_and_keeps_wide_text_in_order) {
  call_log out;
  line_buffer lines(out);
  lines.narrow("a\n");
  // Room is asked for three characters but two are written; commit takes the end pointer, so only
  // "b\n" joins the text.
  char* p = lines.room(3);
  *p++ = 'b';
  *p++ = '\n';
  lines.commit(p);
  lines.narrow("text : ");
  lines.wide(u"\u8D64\x1b");
  lines.narrow("\n");
  EXPECT_EQ(out.calls, (std::vector<std::string>{"n:a\nb\ntext : ", "w:\xE8\xB5\xA4\x1b"}))
      << "wide text goes to the writer as wide text, after what was gathered before it";
  lines.flush();
  lines.flush();
  EXPECT_EQ(out.calls.back(), "n:\n") << "flushing twice writes nothing more";
  EXPECT_EQ(out.calls.size(), 3u);
}

TEST(line_buffer, gathers_wide_text_as_utf8_where_the_writer_would_make_just_that_of_it) {
  call_log out;
  out.utf8 = true;
  line_buffer lines(out);
  const wide_string long_text(5000, u'\u8D64');
  lines.narrow("a : ");
  // The last unit is a high surrogate with no partner, hence the EF BF BD in the expected bytes.
  lines.wide(u"\u8D64\U0001F600\xD800");
  lines.narrow("\n");
  lines.wide(long_text);
  lines.flush();
  EXPECT_EQ(out.calls,
            (std::vector<std::string>{"n:a : \xE8\xB5\xA4\xF0\x9F\x98\x80\xEF\xBF\xBD\n", "w:" + to_utf8(long_text)}))
      << "short text gathered (a lone surrogate as U+FFFD, as the writer makes it); long text handed over whole";
  EXPECT_TRUE(captured_console().wide_is_utf8());
  EXPECT_FALSE(captured_console(true).wide_is_utf8()) << "a terminal shows the controls of wide text";
}

TEST(line_buffer, lines_gathered_before_an_exception_still_go_out) {
  call_log out;
  try {
    // Declared inside the try block so that unwinding destroys it before the handler runs; its
    // destructor writes the gathered line. The log is declared outside and outlives it.
    line_buffer lines(out);
    lines.narrow("enter b.\n");
    throw std::length_error("the document is full");
  } catch (const std::length_error&) {
  }
  EXPECT_EQ(out.calls, std::vector<std::string>{"n:enter b.\n"});
}

TEST(line_buffer, lines_longer_than_a_block_and_many_lines_arrive_whole_and_in_order) {
  call_log out;
  line_buffer lines(out);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = std::to_string(i) + (i % 5000 == 0 ? std::string(100000, 'x') : "") + "\n";
    lines.narrow(line);
    expected += line;
  }
  lines.flush();
  std::string written;
  // Joined without regard to where one call ends and the next begins, since only the order and
  // completeness of the bytes are fixed.
  for (const std::string& call : out.calls) written += call.substr(2);
  EXPECT_EQ(written, expected);
  EXPECT_GT(out.calls.size(), 4u) << "a full buffer goes out before the next line";
  EXPECT_LT(out.calls.size(), 100u) << "lines are gathered, not written one by one";
}

TEST(line_buffer, enabled_follows_the_writer_each_time_the_lines_go_out) {
  call_log out;
  line_buffer lines(out);
  EXPECT_TRUE(lines.enabled());
  out.taking = false;
  lines.narrow("x");
  EXPECT_TRUE(lines.enabled()) << "asked again only when the lines go out";
  lines.flush();
  EXPECT_FALSE(lines.enabled());
}

TEST(string_console, lone_surrogates_become_replacement_characters) {
  string_console out;
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
  // would be read as part of \xD800. The expected bytes are split for the same reason.
  out << wide_view(
      u"a\xD800"
      u"b\xDC00");
  EXPECT_EQ(out.text,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

}  // namespace
