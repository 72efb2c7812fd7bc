// Converts the mixed corpus of about BYTES bytes COUNT times through
// tw_convert_utf8 to RTF without a report, for counting a conversion's
// instructions under callgrind, where c_api_bench's timed loop does not fit:
// a run with COUNT 0 counts the rest of the process, and the difference over
// COUNT is one conversion's.
//
//   c_api_repeat BYTES COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/corpus.hpp"
#include "tintweave/tintweave.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: c_api_repeat BYTES COUNT\n", stderr);
    return 2;
  }
  const std::string text =
      tintweave::bench::make_corpus(tintweave::bench::corpus_kind::mixed, std::strtoul(argv[1], nullptr, 10));
  const long count = std::strtol(argv[2], nullptr, 10);
  std::size_t written = 0;
  for (long i = 0; i < count; ++i) {
    char* output = nullptr;
    size_t size = 0;
    if (tw_convert_utf8(text.data(), text.size(), TW_FORMAT_RTF, nullptr, nullptr, &output, &size, nullptr) != TW_OK) {
      std::fputs("c_api_repeat: the conversion failed\n", stderr);
      return 1;
    }
    written += size;
    tw_free(output);
  }
  std::printf("%zu bytes of markup, %ld conversions, %zu bytes of RTF\n", text.size(), count, written);
  return 0;
}
