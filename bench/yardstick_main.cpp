// yardstick IN OUT: converts the markup file IN (UTF-8) to RTF in OUT, in
// one pass; what the benchmarks hold tintweave -q -o OUT IN against.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/yardstick.hpp"
#include "text/utf.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: yardstick IN OUT\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  tintweave::wide_string markup;
  std::string_view body = bytes;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  if (!in || tintweave::decode_utf8(body, markup)) {
    std::fprintf(stderr, "yardstick: %s: unreadable or not UTF-8\n", argv[1]);
    return 2;
  }
  const std::string rtf = tintweave::bench::yardstick_rtf(markup);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(rtf.data(), static_cast<std::streamsize>(rtf.size()));
  return out.good() ? 0 : 1;
}
