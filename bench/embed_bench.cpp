// Embedding reads the PDF twice (the load before, the read-back after) and copies it
// once into the update: its time should follow the bytes, as extraction's does.
#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/zugferd/embed/embed.hpp"
#include "formats/zugferd/embed/testing.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace embed = belvarn_formats::zugferd::embed;
using Validated = belvarn::validation::profile::Validated<belvarn::profiles::En16931>;

// A PDF/A-3 file of about `kb` KB: the helper's file with one content stream of text.
std::string pdfa(std::int64_t kb) {
    const std::string line = "BT /F1 10 Tf 72 720 Td (Rechnung Position mit Text und Betrag 10,00 EUR) Tj ET\n";
    std::string content;
    while (content.size() < static_cast<std::size_t>(kb) * 1000) content += line;
    return embed::testing::build(
        {.extra = {{20, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"}}});
}

void BM_embed(benchmark::State& state) {
    const std::string pdf = pdfa(state.range(0));
    const Validated invoice = *Validated::make(belvarn::validation::rules::testing::sample_invoice());
    const embed::EmbedOptions options{.time = embed::Time{}};
    for (auto _ : state) {
        auto got = embed::embed(pdf, invoice, options);
        if (!got) state.SkipWithError(to_string(got.error()).c_str());
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pdf.size()));
    state.counters["KB"] = static_cast<double>(pdf.size()) / 1000;
}
BENCHMARK(BM_embed)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
