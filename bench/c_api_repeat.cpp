// Converts the mixed corpus of about BYTES bytes (or the markup of FILE)
// COUNT times to RTF without a report, for counting a conversion's instructions under callgrind, where
// c_api_bench's timed loop does not fit: a run with COUNT 0 counts the rest
// of the process, and the difference over COUNT is one conversion's. By
// default through tw_convert_utf8; with `utf16`, through tw_convert with the
// markup in UTF-16, as the Python package calls it (bench/python_repeat.py
// counts the same conversions made from Python).
//
//   c_api_repeat BYTES|FILE COUNT [utf16]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/corpus.hpp"
#include "text/utf.hpp"
#include "tintweave/tintweave.h"

namespace {

bool convert_utf8(const std::string& text, std::size_t& written) {
  char* output = nullptr;
  size_t size = 0;
  if (tw_convert_utf8(text.data(), text.size(), TW_FORMAT_RTF, nullptr, nullptr, &output, &size, nullptr) != TW_OK)
    return false;
  written += size;
  tw_free(output);
  return true;
}

bool convert_utf16(const tintweave::wide_string& text, std::size_t& written) {
  tw_options o;
  std::memset(&o, 0, sizeof o);
  o.size = sizeof o;
  o.encoding = TW_ENCODING_UTF16;
  tw_result* result = nullptr;
  if (tw_convert(text.data(), text.size(), &o, &result) != TW_OK) return false;
  written += result->output_size;
  tw_result_free(result);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool utf16 = argc == 4 && std::strcmp(argv[3], "utf16") == 0;
  if (argc != 3 && !utf16) {
    std::fputs("usage: c_api_repeat BYTES|FILE COUNT [utf16]\n", stderr);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string text =
      file ? std::string(std::istreambuf_iterator<char>(file), {})
           : tintweave::bench::make_corpus(tintweave::bench::corpus_kind::mixed, std::strtoul(argv[1], nullptr, 10));
  const tintweave::wide_string wide = utf16 ? tintweave::from_utf8(text) : tintweave::wide_string();
  const long count = std::strtol(argv[2], nullptr, 10);
  std::size_t written = 0;
  for (long i = 0; i < count; ++i) {
    if (!(utf16 ? convert_utf16(wide, written) : convert_utf8(text, written))) {
      std::fputs("c_api_repeat: the conversion failed\n", stderr);
      return 1;
    }
  }
  std::printf("%zu bytes of markup, %ld conversions, %zu bytes of RTF\n", text.size(), count, written);
  return 0;
}
