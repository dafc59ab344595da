// Comparing two invoices as invoices: the two value trees built from the models and
// walked side by side, on generated invoices of 1,000 and 4,000 lines that differ in the
// quantity of one line in the middle.
#include "cli/output/diff.hpp"
#include "formats/read.hpp"
#include "invoices.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void BM_model_differences(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string left_xml = belvarn_bench::cii_invoice(lines);
    std::string right_xml = left_xml;
    const std::string line = "<ram:LineID>" + std::to_string(lines / 2) + "</ram:LineID>";
    const std::string quantity = "unitCode=\"C62\">1<";
    const std::size_t at = right_xml.find(quantity, right_xml.find(line));
    right_xml.replace(at, quantity.size(), "unitCode=\"C62\">2<");
    const auto left = belvarn_formats::read(left_xml);
    const auto right = belvarn_formats::read(right_xml);
    if (!left || !right) {
        state.SkipWithError("the generated invoices do not read");
        return;
    }
    const auto check = belvarn_cli::output::model_differences(left->invoice, right->invoice);
    if (!check || check->size() != 1) {
        state.SkipWithError("the generated invoices should differ in one value");
        return;
    }
    for (auto _ : state) {
        auto differences = belvarn_cli::output::model_differences(left->invoice, right->invoice);
        benchmark::DoNotOptimize(differences);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

}  // namespace

// the fastest repetition too: on a shared machine the median carries the neighbours' load
BENCHMARK(BM_model_differences)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });
