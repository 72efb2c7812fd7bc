// Surrogate pairs that tags split, given to the program as UTF-16 files. A
// file with an unpaired surrogate is no valid UTF-16, and the program refuses
// it as it refuses invalid UTF-8, naming the place; a file whose pairs are
// whole gives every format as the table has it.
#include "tests/support/split_pairs.hpp"
#include "tests/cli/cli_fixture.hpp"
#include "text/surrogates.hpp"

namespace tintweave::testing {
namespace {

class cli_split_pairs : public cli_fixture {};

std::string utf16(const std::u16string& text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : text) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Whether the markup itself holds a surrogate without its other half.
bool has_unpaired_surrogate(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      ++i;
    } else if (is_surrogate(text[i])) {
      return true;
    }
  }
  return false;
}

TEST_F(cli_split_pairs, every_format_from_a_utf16_file_or_a_refusal) {
  int converted = 0;
  int refused = 0;
  for (const split_pair_case& c : split_pair_cases()) {
    // Named so that the title is the one the table holds.
    file("Tintweave.txt", utf16(c.markup, false));
    file("be.txt", utf16(c.markup, true));
    std::filesystem::remove(dir / "out.rtf");
    if (has_unpaired_surrogate(c.markup)) {
      const outcome got = run("-q Tintweave.txt -o out.rtf");
      EXPECT_EQ(got.status, 2) << c.name;
      EXPECT_NE(got.err.find("Tintweave.txt: unpaired surrogate in UTF-16 at byte "), std::string::npos) << got.err;
      EXPECT_FALSE(std::filesystem::exists(dir / "out.rtf")) << c.name;
      EXPECT_EQ(run("-t text be.txt").status, 2) << c.name;
      ++refused;
      continue;
    }
    const outcome written = shell(
        "\"$TW\" -q Tintweave.txt -o out.rtf && \"$TW\" -q Tintweave.txt -o out.html && "
        "\"$TW\" -q Tintweave.txt -o out.json && \"$TW\" -q Tintweave.txt -o out.txt");
    ASSERT_EQ(written.status, 0) << c.name << written.err;
    EXPECT_EQ(read_file(dir / "out.rtf"), c.rtf) << c.name;
    EXPECT_EQ(read_file(dir / "out.html"), c.html) << c.name;
    EXPECT_EQ(runs_of(read_file(dir / "out.json")), c.runs) << c.name;
    EXPECT_EQ(read_file(dir / "out.txt"), c.text) << c.name;
    EXPECT_EQ(run("-t ansi Tintweave.txt").out, c.ansi) << c.name;
    EXPECT_EQ(run("-t text be.txt").out, c.text) << c.name << " (UTF-16 BE)";
    ++converted;
  }
  EXPECT_GE(converted, 1);
  EXPECT_GE(refused, 8);
}

}  // namespace
}  // namespace tintweave::testing
