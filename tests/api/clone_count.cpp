// Converts shallow markup 1,000 times through the C interface, deep markup
// twice without a report and twice with one: run under strace by
// count_clones.cmake, which expects no clone before the getppid call that
// ends them (what a sanitizer's runtime does after it is not counted). The
// markup is read by hand with no recursion, so no depth needs a thread of
// its own.
#include <unistd.h>

#include <string>

#include "tintweave/tintweave.h"

namespace {

std::string nested(int levels) {
  std::string open;
  std::string close;
  for (int i = 0; i < levels; ++i) {
    open += "<font color=red>";
    close += "</font>";
  }
  return open + "x" + close;
}

void ignore(void*, const char*, size_t) {}

bool convert(const std::string& markup, tw_write_fn report = nullptr) {
  char* output = nullptr;
  size_t size = 0;
  tw_outcome outcome{};
  const tw_status status =
      tw_convert_utf8(markup.data(), markup.size(), TW_FORMAT_RTF, report, nullptr, &output, &size, &outcome);
  tw_free(output);
  return status == TW_OK && outcome.full != 0;
}

}  // namespace

int main() {
  std::string flat;
  while (flat.size() < 1000) flat += "a<b>bold</b> <font color=\"#102030\">c<i>d</i></font>\r\n";
  const std::string shallow[] = {flat, nested(99), "plain"};
  for (int i = 0; i < 1000; ++i) {
    if (!convert(shallow[i % 3])) return 1;
  }
  for (int i = 0; i < 2; ++i) {
    if (!convert(nested(5000)) || !convert(nested(5000), ignore)) return 1;
  }
  getppid();
  return 0;
}
