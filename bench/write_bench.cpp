// Model in, CII or UBL text out: the writer alone on generated invoices of 1,000 to 4,000
// lines, read into the model before timing (the cost should grow linearly with the lines);
// and a whole conversion of the same CII bytes into UBL: read, write and assess.
#include "core/profiles/profiles.hpp"
#include "formats/read.hpp"
#include "formats/write.hpp"
#include "invoices.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void write_lines(benchmark::State& state, belvarn_formats::Syntax syntax) {
    const auto read = belvarn_formats::read(belvarn_bench::cii_invoice(static_cast<int>(state.range(0))));
    if (!read) {
        state.SkipWithError("the generated invoice does not read");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto written = belvarn_formats::write_model(read->invoice, syntax, belvarn::profiles::EN16931);
        bytes = written.text.size();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["invoices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(state.range(0));
}

void BM_convert_lines(benchmark::State& state) {
    const std::string bytes = belvarn_bench::cii_invoice(static_cast<int>(state.range(0)));
    if (!belvarn_formats::convert(bytes, belvarn_formats::Syntax::ubl, false)) {
        state.SkipWithError("the generated invoice does not convert");
        return;
    }
    for (auto _ : state) {
        auto converted = belvarn_formats::convert(bytes, belvarn_formats::Syntax::ubl, false);
        benchmark::DoNotOptimize(converted);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["invoices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(state.range(0));
}

void BM_write_cii_lines(benchmark::State& state) { write_lines(state, belvarn_formats::Syntax::cii); }
void BM_write_ubl_lines(benchmark::State& state) { write_lines(state, belvarn_formats::Syntax::ubl); }

}  // namespace

// the fastest repetition too: on a shared machine the median carries the neighbours' load
BENCHMARK(BM_write_cii_lines)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });

BENCHMARK(BM_write_ubl_lines)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });

BENCHMARK(BM_convert_lines)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });
