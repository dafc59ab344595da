// Bytes in, interchange report out: what one document costs the checker, for a
// typical small CII invoice and for generated ones with many lines (the cost should
// grow linearly with the lines).
#include "core/report/report.hpp"
#include "formats/receive/receive.hpp"
#include "invoices.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using belvarn_bench::cii_invoice;
using belvarn_bench::example_invoice;

void run(benchmark::State& state, const std::string& doc) {
    using belvarn_formats::receive::Recommendation;
    const belvarn_formats::receive::Policy policy{};
    // a benchmark of a rejected document would time the wrong road
    if (belvarn_formats::receive::receive(doc, policy).recommendation != Recommendation::accept) {
        state.SkipWithError("the benchmark invoice is not accepted");
        return;
    }
    for (auto _ : state) {
        const auto received = belvarn_formats::receive::receive(doc, policy);
        auto report = belvarn_formats::receive::to_interchange(received);
        benchmark::DoNotOptimize(report);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
    state.counters["invoices/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void BM_receive_example(benchmark::State& state) {
    const std::string doc = example_invoice();
    if (doc.empty()) {
        state.SkipWithError("examples/invoice-cii.xml not found");
        return;
    }
    run(state, doc);
}

void BM_receive_lines(benchmark::State& state) {
    run(state, cii_invoice(static_cast<int>(state.range(0))));
    state.counters["lines"] = static_cast<double>(state.range(0));
}

// Reading alone (decode, parse, once-only check, CII reader): the decision's share is the rest.
void BM_read_lines(benchmark::State& state) {
    const std::string doc = cii_invoice(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto read = belvarn_formats::read(doc);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

// The JSON the desktop app reads, on top of the decision.
void BM_receive_json_example(benchmark::State& state) {
    const std::string doc = example_invoice();
    for (auto _ : state) {
        const auto received = belvarn_formats::receive::receive(doc, {});
        std::string json = belvarn::report::serialize(belvarn_formats::receive::to_interchange(received));
        benchmark::DoNotOptimize(json);
    }
    state.counters["invoices/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

// Every document of the XRechnung test suite, read before the loop: bytes in, JSON
// report out, as `belvarn validate --format json` makes it, all in one process.
void BM_receive_test_suite(benchmark::State& state) {
    const std::filesystem::path suite = BELVARN_SOURCE_DIR "/../shared/corpora/xrechnung-testsuite";
    std::vector<std::string> documents;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(suite, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() != ".xml") continue;
        std::ifstream in(it->path(), std::ios::binary);
        documents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (documents.empty()) {
        state.SkipWithError("../shared/corpora/xrechnung-testsuite not found");
        return;
    }
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& doc : documents) {
            const auto received = belvarn_formats::receive::receive(doc, {});
            std::string json = belvarn::report::serialize(belvarn_formats::receive::to_interchange(received));
            benchmark::DoNotOptimize(json);
            bytes += static_cast<std::int64_t>(doc.size());
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["documents"] = static_cast<double>(documents.size());
    state.counters["documents/s"] = benchmark::Counter(static_cast<double>(state.iterations() * documents.size()),
                                                       benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_receive_example);
BENCHMARK(BM_receive_test_suite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_receive_json_example);
BENCHMARK(BM_receive_lines)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_lines)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
