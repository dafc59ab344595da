// Extracting the invoice from a hybrid PDF should cost little beyond reading its
// objects: at most 2 ms up to 1 MB, and 10 MB at most ten times 1 MB.
#include "formats/zugferd/extract/extract.hpp"
#include "formats/zugferd/extract/testing.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace extract = belvarn_formats::zugferd::extract;

// A CII of about 30 KB: the document context, then lines until the size is reached.
std::string cii_30k() {
    std::string body = extract::testing::cii("urn:cen.eu:en16931:2017");
    std::string lines;
    for (int n = 1; lines.size() < 30000; ++n) {
        lines += "<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument><ram:LineID>" +
                 std::to_string(n) +
                 "</ram:LineID></ram:AssociatedDocumentLineDocument><ram:SpecifiedTradeProduct><ram:Name>Artikel " +
                 std::to_string(n) +
                 "</ram:Name></ram:SpecifiedTradeProduct><ram:SpecifiedLineTradeSettlement>"
                 "<ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>10.00</ram:LineTotalAmount>"
                 "</ram:SpecifiedTradeSettlementLineMonetarySummation></ram:SpecifiedLineTradeSettlement>"
                 "</ram:IncludedSupplyChainTradeLineItem>";
    }
    body.insert(body.find("</rsm:CrossIndustryInvoice>"), lines);
    return body;
}

// A hybrid of about `kb` KB: pages of text content around the invoice and its XMP.
std::string hybrid(std::int64_t kb) {
    extract::testing::Hybrid h;
    h.payload = cii_30k();
    const std::size_t target = static_cast<std::size_t>(kb) * 1000;
    const std::size_t bare = extract::testing::build(h).size();
    const std::string line = "BT /F1 10 Tf 72 720 Td (Rechnung Position mit Text und Betrag 10,00 EUR) Tj ET\n";
    // each 16 KiB of content is a page of its own: two objects and some 100 bytes more
    while (bare + h.pages.size() + h.pages.size() / 16384 * 100 < target) h.pages += line;
    return extract::testing::build(h);
}

void BM_extract(benchmark::State& state) {
    const std::string pdf = hybrid(state.range(0));
    for (auto _ : state) {
        auto got = extract::extract(pdf, belvarn_formats::zugferd::Limits{});
        if (!got || !got->divergences.empty()) state.SkipWithError("extraction failed");
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pdf.size()));
    state.counters["KB"] = static_cast<double>(pdf.size()) / 1000;
}
BENCHMARK(BM_extract)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
