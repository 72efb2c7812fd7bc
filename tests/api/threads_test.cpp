// Conversions on several threads at once through the C interface: each gets
// what it gets alone. Built with ThreadSanitizer too (the tsan preset), which
// fails the run on any data race in the library.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tintweave/tintweave.h"

namespace {

void append_to(void* context, const char* utf8, size_t size) { static_cast<std::string*>(context)->append(utf8, size); }

struct converted {
  tw_status status = TW_OK;
  std::string output;
  std::string report;
  size_t stop = 0;

  friend bool operator==(const converted&, const converted&) = default;
};

// The run table with lint notes through tw_convert (the diagnostics' code
// too); the other formats through tw_convert_utf8.
converted convert(const std::string& markup, tw_format format) {
  converted c;
  if (format == TW_FORMAT_JSON) {
    tw_options o{};
    o.size = sizeof o;
    o.format = format;
    o.lint = 1;
    o.report = [](void* context, const char* utf8, size_t size) {
      static_cast<std::string*>(context)->append(utf8, size);
      return 0;
    };
    o.report_context = &c.report;
    tw_result* r = nullptr;
    c.status = tw_convert(markup.data(), markup.size(), &o, &r);
    if (r) {
      c.output.assign(r->output, r->output_size);
      c.stop = r->stop.utf8_offset;
    }
    tw_result_free(r);
    return c;
  }
  char* bytes = nullptr;
  size_t size = 0;
  tw_outcome outcome{};
  c.status = tw_convert_utf8(markup.data(), markup.size(), format, append_to, &c.report, &bytes, &size, &outcome);
  if (bytes) c.output.assign(bytes, size);
  c.stop = outcome.stop;
  tw_free(bytes);
  return c;
}

std::string nested(int levels, const char* tag) {
  std::string open;
  std::string close;
  for (int i = 0; i < levels; ++i) {
    open += std::string("<") + tag + ">";
    close += std::string("</") + tag + ">";
  }
  return open + "x" + close;
}

// Shallow markup (parsed on the caller's threads), markup deep enough for the
// library's parser thread, markup too deep for the grammar, and a failure.
std::vector<std::string> markups() {
  std::string flat;
  for (int i = 0; i < 40; ++i) flat += "a<font color=\"#10" + std::to_string(i % 10) + "020\">b<i>c</i></font>\r\n";
  return {
      "a<b>bold</b><font color=red>red</font>", flat, nested(1500, "b"), nested(10001, "i"), "<b a=1>x</b", "a\xff"};
}

TEST(threads, conversions_at_once_each_get_what_they_get_alone) {
  const std::vector<std::string> inputs = markups();
  const tw_format formats[] = {TW_FORMAT_RTF, TW_FORMAT_TEXT, TW_FORMAT_JSON};
  std::vector<converted> expected;
  for (const std::string& m : inputs) {
    for (const tw_format f : formats) expected.push_back(convert(m, f));
  }

  constexpr int threads = 4;
  constexpr int rounds = 3;
  std::vector<int> mismatches(threads, 0);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) {
        // Each thread walks the inputs from a different place, so that
        // different kinds of markup meet.
        for (std::size_t k = 0; k < expected.size(); ++k) {
          const std::size_t i = (k + static_cast<std::size_t>(t) * 3) % expected.size();
          if (!(convert(inputs[i / std::size(formats)], formats[i % std::size(formats)]) == expected[i])) {
            ++mismatches[static_cast<std::size_t>(t)];
          }
        }
      }
    });
  }
  for (std::thread& w : workers) w.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

}  // namespace
