#include "console/console_writer.hpp"

#include <gtest/gtest.h>

#include "console/stdout_console.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;

// The buffered console with the device replaced by a string.
class captured_console final : public detail::buffered_console {
 public:
  std::string device;
  int emits = 0;

 protected:
  void emit(std::string_view bytes) override {
    device.append(bytes);
    ++emits;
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
  for (int i = 0; i < 100000; ++i) text += (i % 3 == 0) ? wide_view(u"\U0001F600") : wide_view(u"x");
  for (std::size_t offset = 0; offset < 4; ++offset) {  // a pair and two letters: four units
    captured_console out;
    const wide_string shifted = wide_string(offset, u'y') + text;
    out << wide_view(shifted);
    out.flush();
    EXPECT_EQ(out.device, to_utf8(shifted)) << "offset " << offset;
    EXPECT_EQ(out.device.find("\xEF\xBF\xBD"), std::string::npos) << "a pair became U+FFFD";
    EXPECT_GT(out.emits, 1) << "a long text goes out in more than one write";
  }
}

TEST(string_console, lone_surrogates_become_replacement_characters) {
  string_console out;
  out << wide_view(u"a\xD800" u"b\xDC00");
  EXPECT_EQ(out.text, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

}  // namespace
