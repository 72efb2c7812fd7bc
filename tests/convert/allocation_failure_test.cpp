// Running out of memory at any point of a conversion, on the parser's thread
// or the caller's, ends in std::bad_alloc for the caller, never in an abort,
// and leaves nothing allocated behind.
#include <gtest/gtest.h>

#include <new>

#include "convert/convert_markup.hpp"
#include "richtext/document.hpp"
#include "tests/support/allocation_counter.hpp"

namespace {

using namespace tintweave;
using tintweave::testing::allocation_failure;
using tintweave::testing::allocations_made;
using tintweave::testing::live_allocations;

// Nested elements with colours, text on every level, and an unclosed tail,
// so that every kind of node, the record and the open-element stack grow.
wide_string nested_markup() {
  wide_string markup;
  for (int i = 0; i < 300; ++i) markup += i % 3 ? u"<b>t\r\n<i>" : u"<font color=\"#ff0000\">x<s>";
  for (int i = 0; i < 200; ++i) markup += u"y</i></b>";
  return markup + u"<u>tail";
}

void convert(const wide_string& markup) {
  richtext::document doc;
  string_console out;
  convert_markup(markup, doc, out, {&out});
}

TEST(allocation_failure, every_failing_allocation_reaches_the_caller_and_nothing_leaks) {
  const wide_string markup = nested_markup();
  convert(markup);  // first use: lasting state (the last attribute name) is set up
  const long made_before = allocations_made();
  convert(markup);
  const long needed = allocations_made() - made_before;
  ASSERT_GT(needed, 50);  // the record, the tree, the document and the report each allocate

  const long live_before = live_allocations();
  for (long n = 0; n < needed; ++n) {
    bool failed = false;
    {
      const allocation_failure fail_after(n);
      try {
        convert(markup);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    EXPECT_TRUE(failed) << "allocation " << n << " of " << needed << " failed without reaching the caller";
    ASSERT_EQ(live_allocations(), live_before) << "blocks left behind after allocation " << n << " failed";
  }
}

}  // namespace
