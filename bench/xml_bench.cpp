// Our tree is built on expat: parsing a document should cost about what expat
// alone costs on it, plus the node arena.
#include "formats/cii/once.hpp"
#include "formats/xml/once.hpp"
#include "formats/xml/xml.hpp"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

namespace {

// An invoice-shaped document with `lines` line items.
std::string invoice_like(int lines) {
    // Two elements stay open here, the root and the transaction, until the closing tags after the
    // loop.
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:"
        "CrossIndustryInvoice:100\" xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
        "ReusableAggregateBusinessInformationEntity:100\"><rsm:SupplyChainTradeTransaction>\n";
    for (int i = 0; i < lines; ++i) {
        // The name carries three umlauts as UTF-8 byte pairs, so the parsers also meet text
        // outside ASCII in each item.
        s += "<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument>"
             "<ram:LineID>" + std::to_string(i + 1) +
             "</ram:LineID></ram:AssociatedDocumentLineDocument><ram:SpecifiedTradeProduct>"
             "<ram:Name>Beratung \xc3\xa4\xc3\xb6\xc3\xbc</ram:Name></ram:SpecifiedTradeProduct>"
             "<ram:SpecifiedLineTradeSettlement><ram:ApplicableTradeTax><ram:TypeCode>VAT"
             "</ram:TypeCode><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19"
             "</ram:RateApplicablePercent></ram:ApplicableTradeTax>"
             "<ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>100.00"
             "</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation>"
             "</ram:SpecifiedLineTradeSettlement></ram:IncludedSupplyChainTradeLineItem>\n";
    }
    s += "</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>\n";
    return s;
}

// expat hands back the pointer given to XML_SetUserData, which must therefore point to a long.
// Counting gives the handler a visible result at almost no cost.
void count_start(void* data, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(data); }
// Does nothing, yet being registered makes expat call it for each end tag, so the baseline
// includes that callback too.
void ignore_end(void*, const XML_Char*) {}

// The baseline for BM_parse_tree: the same text for the same size, with namespace handling on but
// no tree built.
void BM_expat_alone(benchmark::State& state) {
    const std::string doc = invoice_like(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        long elements = 0;
        // A parser that has been given its final chunk takes no more input, so each iteration
        // makes its own and pays for creating and freeing it. '\x1f' is the separator expat puts
        // between namespace URI and local name; it can't occur in an XML 1.0 document.
        XML_Parser p = XML_ParserCreateNS("UTF-8", '\x1f');
        XML_SetUserData(p, &elements);
        XML_SetElementHandler(p, count_start, ignore_end);
        // The last argument marks this chunk as the final one, so the whole document goes through
        // in a single call.
        XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1);
        XML_ParserFree(p);
        // Using the count keeps the optimizer from treating the result as dead.
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_parse_tree(benchmark::State& state) {
    const std::string doc = invoice_like(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto parsed = belvarn_formats::xml::parse(doc);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

// A hostile document repeating one once-only element: the check must stay linear.
void BM_once_repeats(benchmark::State& state) {
    // One line item is enough, as only the number of repeated ids should grow.
    std::string doc = invoice_like(1);
    const std::string id = "<ram:ID>urn:x</ram:ID>";
    // The repeats go in front of the transaction's start tag, which invoice_like writes, so the
    // context becomes a child of the root, beside the transaction.
    const std::size_t at = doc.find("<rsm:SupplyChainTradeTransaction>");
    std::string repeats = "<rsm:ExchangedDocumentContext><ram:BusinessProcessSpecifiedDocumentContextParameter>";
    for (int64_t i = 0; i < state.range(0); ++i) repeats += id;
    repeats += "</ram:BusinessProcessSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>";
    doc.insert(at, repeats);
    // Parsed once, outside the loop, so that only the duplicate search is timed.
    const auto parsed = belvarn_formats::xml::parse(doc);
    for (auto _ : state) {
        auto hits = belvarn_formats::xml::duplicates(*parsed, belvarn_formats::cii::once_table());
        benchmark::DoNotOptimize(hits);
    }
}

}  // namespace

// The sizes 10, 1000 and 20000 are shared with BM_parse_tree, so those results can be set side by
// side.
BENCHMARK(BM_expat_alone)->Arg(10)->Arg(1000)->Arg(20000);
BENCHMARK(BM_parse_tree)->Arg(10)->Arg(1000)->Arg(5000)->Arg(20000);
// Runs both ends of the range and the powers of four between them, such as 4096 and 16384; linear
// cost shows as time growing in step with the count.
BENCHMARK(BM_once_repeats)->RangeMultiplier(4)->Range(1000, 64000);
