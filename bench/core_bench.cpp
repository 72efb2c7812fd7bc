// Throughput of each stage on the generated corpora, 1 MB to 20 MB: the
// time per megabyte should stay flat as the input grows.
#include <benchmark/benchmark.h>

#include <map>

#include "bench/corpus.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "markup/markup_scan.hpp"
#include "render/render_document.hpp"
#include "richtext/ansi_writer.hpp"
#include "richtext/document.hpp"
#include "richtext/html_writer.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "text/utf.hpp"

namespace {

using namespace tintweave;

// Builds each corpus on first use and keeps it for the benchmarks that share it. The references
// stay valid as more are added, because a std::map does not move its elements. The size is in
// binary megabytes: 5 asks for 5 << 20, or 5,242,880 bytes of UTF-8, before the conversion to
// UTF-16.
const wide_string& corpus(bench::corpus_kind kind, std::int64_t megabytes) {
  static std::map<std::pair<bench::corpus_kind, std::int64_t>, wide_string> cache;
  auto& text = cache[{kind, megabytes}];
  if (text.empty()) text = from_utf8(bench::make_corpus(kind, static_cast<std::size_t>(megabytes) << 20));
  return text;
}

// Counts the size asked for, not the corpus's exact length, which can run slightly over: 10
// iterations at 2 MB report 20,971,520 bytes.
void set_throughput(benchmark::State& state, std::int64_t megabytes) {
  state.SetBytesProcessed(state.iterations() * (megabytes << 20));
}

template <bench::corpus_kind Kind>
void parse_and_build_tree(benchmark::State& state) {
  // Fetched before the loop, so generating the corpus is not timed.
  const wide_string& text = corpus(Kind, state.range(0));
  for (auto _ : state) {
    // A new result each round keeps one parse from adding to the last; its destruction is timed
    // too.
    parse_result result;
    benchmark::DoNotOptimize(read_markup(text, result));
  }
  set_throughput(state, state.range(0));
}

// Everything the command line does: with a string_console the report and
// trace are kept in memory, with a null_console they are skipped (-q).
template <bench::corpus_kind Kind, typename Console>
void convert(benchmark::State& state) {
  const wide_string& text = corpus(Kind, state.range(0));
  for (auto _ : state) {
    richtext::document doc;
    Console out;
    convert_markup(text, doc, out);
    // Using the length keeps the optimiser from discarding the conversion as unused work.
    benchmark::DoNotOptimize(doc.length());
  }
  set_throughput(state, state.range(0));
}

template <bench::corpus_kind Kind>
void convert_with_report(benchmark::State& state) {
  convert<Kind, string_console>(state);
}

template <bench::corpus_kind Kind>
void convert_quiet(benchmark::State& state) {
  convert<Kind, null_console>(state);
}

void render_only(benchmark::State& state) {
  const wide_string& text = corpus(bench::corpus_kind::mixed, state.range(0));
  for (auto _ : state) {
    // Rendering takes the tree, so each round parses afresh, untimed.
    state.PauseTiming();
    parse_result result;
    // Unlike parse_and_build_tree, which leaves this setting at its default, the untimed parse
    // turns it off.
    result.record_matches = false;
    read_markup(text, result);
    // The clock runs from here to the end of the round, so destroying the document, the console
    // and the parse result counts as rendering time.
    state.ResumeTiming();
    richtext::document doc;
    null_console out;
    render_document(result.builder, doc, out);
    benchmark::DoNotOptimize(doc.length());
  }
  set_throughput(state, state.range(0));
}

// Times one output format. The writer is a template argument, so each format is its own benchmark,
// and the document is converted once, before the loop, so that only writing is measured.
template <std::string (*Write)(const richtext::document&)>
void writer(benchmark::State& state) {
  const wide_string& text = corpus(bench::corpus_kind::mixed, state.range(0));
  richtext::document doc;
  null_console out;
  convert_markup(text, doc, out);
  for (auto _ : state) benchmark::DoNotOptimize(Write(doc));
  set_throughput(state, state.range(0));
}

// These wrappers have exactly the function type that the template parameter of writer asks for;
// write_ansi is passed to it directly.
std::string rtf_writer(const richtext::document& doc) { return richtext::write_rtf(doc); }
std::string text_writer(const richtext::document& doc) { return richtext::write_text(doc); }
std::string html_writer(const richtext::document& doc) { return richtext::write_html(doc); }

// Starts with an arrow because it continues the pointer that BENCHMARK yields. Each Arg is a size
// in megabytes and reaches the benchmark as state.range(0).
#define SIZES ->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)
BENCHMARK(parse_and_build_tree<bench::corpus_kind::mixed>) SIZES;
BENCHMARK(parse_and_build_tree<bench::corpus_kind::flat>) SIZES;
BENCHMARK(parse_and_build_tree<bench::corpus_kind::deep>) SIZES;
BENCHMARK(render_only) SIZES;
BENCHMARK(convert_quiet<bench::corpus_kind::mixed>) SIZES;
BENCHMARK(convert_with_report<bench::corpus_kind::mixed>) SIZES;
BENCHMARK(convert_with_report<bench::corpus_kind::flat>) SIZES;
BENCHMARK(convert_with_report<bench::corpus_kind::deep>) SIZES;
BENCHMARK(writer<rtf_writer>) SIZES;
BENCHMARK(writer<html_writer>) SIZES;
BENCHMARK(writer<text_writer>) SIZES;
BENCHMARK(writer<richtext::write_ansi>) SIZES;

}  // namespace

BENCHMARK_MAIN();
