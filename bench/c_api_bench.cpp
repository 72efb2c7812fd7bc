// Conversions per second through the C interface, as a library user makes
// them: tw_convert_utf8 to RTF without a report, on the mixed corpus of 1 KB
// and 1 MB, on one thread and on two at once (each converting its own copy).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "bench/corpus.hpp"
#include "tintweave/tintweave.h"

namespace {

const std::string& document(std::int64_t bytes) {
  static std::map<std::int64_t, std::string> cache;
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  std::string& text = cache[bytes];
  if (text.empty())
    text = tintweave::bench::make_corpus(tintweave::bench::corpus_kind::mixed, static_cast<std::size_t>(bytes));
  return text;
}

void c_api_convert(benchmark::State& state) {
  const std::string text = document(state.range(0));  // each thread its own copy
  for (auto _ : state) {
    char* output = nullptr;
    size_t size = 0;
    if (tw_convert_utf8(text.data(), text.size(), TW_FORMAT_RTF, nullptr, nullptr, &output, &size, nullptr) != TW_OK) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(output);
    tw_free(output);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(c_api_convert)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Threads(1)
    ->Threads(2)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
