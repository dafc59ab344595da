// Bytes in, interchange report out: what one document costs the checker, for a
// typical small CII invoice and for generated ones with many lines (the cost should
// grow linearly with the lines).
#include "core/report/report.hpp"
#include "formats/receive/receive.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string example_invoice() {
    std::ifstream in(BELVARN_SOURCE_DIR "/examples/invoice-cii.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string cents(std::int64_t c) {
    std::string s = std::to_string(c / 100) + ".";
    const std::int64_t frac = c % 100;
    if (frac < 10) s += '0';
    return s + std::to_string(frac);
}

// An XRechnung invoice with `lines` lines of 10.00 at 19 %, totals that add up.
std::string cii_invoice(int lines) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
        "xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\" "
        "xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\">\n"
        "<rsm:ExchangedDocumentContext><ram:BusinessProcessSpecifiedDocumentContextParameter>"
        "<ram:ID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</ram:ID>"
        "</ram:BusinessProcessSpecifiedDocumentContextParameter><ram:GuidelineSpecifiedDocumentContextParameter>"
        "<ram:ID>urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0</ram:ID>"
        "</ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>\n"
        "<rsm:ExchangedDocument><ram:ID>RE-2026-4000</ram:ID><ram:TypeCode>380</ram:TypeCode>"
        "<ram:IssueDateTime><udt:DateTimeString format=\"102\">20261201</udt:DateTimeString></ram:IssueDateTime>"
        "</rsm:ExchangedDocument>\n<rsm:SupplyChainTradeTransaction>\n";
    for (int i = 1; i <= lines; ++i) {
        s += "<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument><ram:LineID>" +
             std::to_string(i) +
             "</ram:LineID></ram:AssociatedDocumentLineDocument><ram:SpecifiedTradeProduct>"
             "<ram:Name>Schrauben M6, verzinkt</ram:Name></ram:SpecifiedTradeProduct><ram:SpecifiedLineTradeAgreement>"
             "<ram:NetPriceProductTradePrice><ram:ChargeAmount>10.00</ram:ChargeAmount>"
             "</ram:NetPriceProductTradePrice></ram:SpecifiedLineTradeAgreement><ram:SpecifiedLineTradeDelivery>"
             "<ram:BilledQuantity unitCode=\"C62\">1</ram:BilledQuantity></ram:SpecifiedLineTradeDelivery>"
             "<ram:SpecifiedLineTradeSettlement><ram:ApplicableTradeTax><ram:TypeCode>VAT</ram:TypeCode>"
             "<ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19</ram:RateApplicablePercent>"
             "</ram:ApplicableTradeTax><ram:SpecifiedTradeSettlementLineMonetarySummation>"
             "<ram:LineTotalAmount>10.00</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation>"
             "</ram:SpecifiedLineTradeSettlement></ram:IncludedSupplyChainTradeLineItem>\n";
    }
    const std::int64_t net = 1000LL * lines;
    const std::int64_t tax = 190LL * lines;
    s += "<ram:ApplicableHeaderTradeAgreement><ram:BuyerReference>04011000-12345-34</ram:BuyerReference>"
         "<ram:SellerTradeParty><ram:Name>Nordlicht Beratung GmbH</ram:Name><ram:DefinedTradeContact>"
         "<ram:PersonName>Jana Beispiel</ram:PersonName><ram:TelephoneUniversalCommunication>"
         "<ram:CompleteNumber>+49 40 5550100</ram:CompleteNumber></ram:TelephoneUniversalCommunication>"
         "<ram:EmailURIUniversalCommunication><ram:URIID>jana.beispiel@nordlicht.example</ram:URIID>"
         "</ram:EmailURIUniversalCommunication></ram:DefinedTradeContact><ram:PostalTradeAddress>"
         "<ram:PostcodeCode>20095</ram:PostcodeCode><ram:LineOne>Speicherstra\xc3\x9f" "e 7</ram:LineOne>"
         "<ram:CityName>Hamburg</ram:CityName><ram:CountryID>DE</ram:CountryID></ram:PostalTradeAddress>"
         "<ram:URIUniversalCommunication><ram:URIID schemeID=\"EM\">rechnung@nordlicht.example</ram:URIID>"
         "</ram:URIUniversalCommunication><ram:SpecifiedTaxRegistration><ram:ID schemeID=\"VA\">DE123456789</ram:ID>"
         "</ram:SpecifiedTaxRegistration></ram:SellerTradeParty><ram:BuyerTradeParty>"
         "<ram:Name>Stadtverwaltung Musterstadt</ram:Name><ram:PostalTradeAddress><ram:PostcodeCode>10115"
         "</ram:PostcodeCode><ram:LineOne>Rathausplatz 1</ram:LineOne><ram:CityName>Musterstadt</ram:CityName>"
         "<ram:CountryID>DE</ram:CountryID></ram:PostalTradeAddress><ram:URIUniversalCommunication>"
         "<ram:URIID schemeID=\"EM\">eingang@musterstadt.example</ram:URIID></ram:URIUniversalCommunication>"
         "</ram:BuyerTradeParty></ram:ApplicableHeaderTradeAgreement>\n"
         "<ram:ApplicableHeaderTradeDelivery><ram:ActualDeliverySupplyChainEvent><ram:OccurrenceDateTime>"
         "<udt:DateTimeString format=\"102\">20261130</udt:DateTimeString></ram:OccurrenceDateTime>"
         "</ram:ActualDeliverySupplyChainEvent></ram:ApplicableHeaderTradeDelivery>\n"
         "<ram:ApplicableHeaderTradeSettlement><ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>"
         "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>58</ram:TypeCode>"
         "<ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE89370400440532013000</ram:IBANID>"
         "</ram:PayeePartyCreditorFinancialAccount></ram:SpecifiedTradeSettlementPaymentMeans>"
         "<ram:ApplicableTradeTax><ram:CalculatedAmount>" +
         cents(tax) + "</ram:CalculatedAmount><ram:TypeCode>VAT</ram:TypeCode><ram:BasisAmount>" + cents(net) +
         "</ram:BasisAmount><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19"
         "</ram:RateApplicablePercent></ram:ApplicableTradeTax><ram:SpecifiedTradePaymentTerms>"
         "<ram:Description>Zahlbar innerhalb von 30 Tagen ohne Abzug.</ram:Description>"
         "<ram:DueDateDateTime><udt:DateTimeString format=\"102\">20261231</udt:DateTimeString>"
         "</ram:DueDateDateTime></ram:SpecifiedTradePaymentTerms>"
         "<ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:LineTotalAmount>" +
         cents(net) + "</ram:LineTotalAmount><ram:TaxBasisTotalAmount>" + cents(net) +
         "</ram:TaxBasisTotalAmount><ram:TaxTotalAmount currencyID=\"EUR\">" + cents(tax) +
         "</ram:TaxTotalAmount><ram:GrandTotalAmount>" + cents(net + tax) + "</ram:GrandTotalAmount>"
         "<ram:DuePayableAmount>" + cents(net + tax) +
         "</ram:DuePayableAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation>"
         "</ram:ApplicableHeaderTradeSettlement>\n</rsm:SupplyChainTradeTransaction>\n</rsm:CrossIndustryInvoice>\n";
    return s;
}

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
