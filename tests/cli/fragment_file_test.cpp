// A fragment written to a file names its character set with UTF-8's byte
// order mark, as it has no <head>; on standard output it stays bare.
#include "tests/cli/cli_fixture.hpp"

namespace tintweave::testing {
namespace {

class cli_fragment_file : public cli_fixture {};

TEST_F(cli_fragment_file, starts_with_the_byte_order_mark_only_in_a_file) {
  file("page.txt", "caf\xC3\xA9 <b>\xED\x95\x9C</b>");
  const outcome piped = run("-t html --fragment page.txt");
  ASSERT_EQ(piped.status, 0) << piped.err;
  ASSERT_EQ(piped.out.rfind("<div style=", 0), 0u) << piped.out;
  ASSERT_EQ(run("-q --fragment page.txt -o fragment.html").status, 0);
  EXPECT_EQ(read_file(dir / "fragment.html"), "\xEF\xBB\xBF" + piped.out);
  ASSERT_EQ(run("-q --fragment page.txt -o fragment.htm").status, 0);
  EXPECT_EQ(read_file(dir / "fragment.htm"), "\xEF\xBB\xBF" + piped.out);
  // A page names its character set in its <head>.
  ASSERT_EQ(run("-q page.txt -o page.html").status, 0);
  EXPECT_EQ(read_file(dir / "page.html").rfind("<!DOCTYPE html>\n", 0), 0u);
}

}  // namespace
}  // namespace tintweave::testing
