// A report callback that asked to stop is never called again.
#include <gtest/gtest.h>

#include <string>

#include "tintweave/tintweave.h"

namespace {

// Counts a report callback's calls and asks to stop at call `stop_at`.
struct stopping_report {
  int calls = 0;
  int stop_at = 0;
  static int call(void* context, const char*, size_t) {
    auto& self = *static_cast<stopping_report*>(context);
    return ++self.calls == self.stop_at ? 1 : 0;
  }
};

// At every one of a long conversion's calls, in the report's lines (whose
// batches and buffer went on after a stop), in the trace and at the last
// flush: the callback that asked to stop is not called again.
TEST(tw_convert, a_report_callback_that_asked_to_stop_is_never_called_again) {
  std::string markup;
  for (int i = 0; i < 4000; ++i) markup += "a<b>b<i>c</i></b><font color=red>d<u>e</u></font>\r\n";
  tw_options o{};
  o.size = sizeof o;
  o.format = TW_FORMAT_NONE;
  o.report = stopping_report::call;
  stopping_report all;
  o.report_context = &all;
  tw_result* r = nullptr;
  ASSERT_EQ(tw_convert(markup.data(), markup.size(), &o, &r), TW_OK);
  tw_result_free(r);
  ASSERT_GT(all.calls, 40) << "a conversion of many calls";
  for (int stop = 1; stop <= all.calls; ++stop) {
    stopping_report one;
    one.stop_at = stop;
    o.report_context = &one;
    r = nullptr;
    EXPECT_EQ(tw_convert(markup.data(), markup.size(), &o, &r), TW_STOPPED) << stop;
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(one.calls, stop) << "a call after the one that stopped";
  }
}

}  // namespace
