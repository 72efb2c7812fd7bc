// make_corpus KIND MEGABYTES > file: writes a benchmark corpus (mixed, flat, deep, dense).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/corpus.hpp"

int main(int argc, char** argv) {
  tintweave::bench::corpus_kind kind;
  // atof gives 0 for text that is no number, so a mistyped size gets the usage line; argc comes
  // first because the later tests read argv.
  if (argc != 3 || !tintweave::bench::corpus_kind_named(argv[1], kind) || std::atof(argv[2]) <= 0) {
    std::fputs("usage: make_corpus mixed|flat|deep|dense MEGABYTES > FILE\n", stderr);
    return 2;
  }
  // Fractions work: 0.5 gives 524288 bytes.
  const auto bytes = static_cast<std::size_t>(std::atof(argv[2]) * 1024 * 1024);
  const std::string corpus = tintweave::bench::make_corpus(kind, bytes);
  return std::fwrite(corpus.data(), 1, corpus.size(), stdout) == corpus.size() ? 0 : 1;
}
