// Loading a PDF should cost time in proportion to its objects: at least a million
// objects per second, the same rate at 10,000 objects as at 100,000.
#include "formats/pdf/pdf.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A page tree's worth of small dictionaries, arrays, strings and one stream in ten,
// behind a classic cross-reference table.
std::string generated_pdf(std::int64_t objects) {
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets{0};
    out.reserve(static_cast<std::size_t>(objects) * 90);
    offsets.push_back(out.size());
    out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    for (std::int64_t n = 2; n <= objects; ++n) {
        offsets.push_back(out.size());
        const std::string num = std::to_string(n);
        out += num + " 0 obj\n";
        switch (n % 10) {
        case 0: out += "<< /Length 26 >>\nstream\nBT /F1 12 Tf (Hello) Tj ET\nendstream"; break;
        case 1: out += "[0 0 595.28 841.89]"; break;
        case 2: out += "(Rechnung Nr. " + num + ")"; break;
        default: out += "<< /Type /Annot /Subtype /Link /Rect [10 20 30 40] /P 1 0 R /N " + num + " >>";
        }
        out += "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects + 1) + "\n0000000000 65535 f\r\n";
    char line[21];
    for (std::size_t n = 1; n < offsets.size(); ++n) {
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offsets[n]);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return out;
}

void BM_pdf_load(benchmark::State& state) {
    const std::string pdf = generated_pdf(state.range(0));
    for (auto _ : state) {
        auto doc = belvarn_formats::pdf::load(pdf);
        if (!doc || doc->objects.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pdf.size()));
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_pdf_load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same objects found by the repair scan, the cross-reference table gone.
void BM_pdf_repair(benchmark::State& state) {
    std::string pdf = generated_pdf(state.range(0));
    pdf.resize(pdf.rfind("xref\n0 "));
    pdf += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    for (auto _ : state) {
        auto doc = belvarn_formats::pdf::load(pdf);
        if (!doc || doc->objects.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("repair failed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pdf.size()));
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_pdf_repair)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
