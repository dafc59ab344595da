/*
 * Supplies invoice texts as plain strings, so the benchmarks that include this header measure the
 * same input on each run. One function loads an example from the source tree and gives an empty
 * string when the file can't be read; the other builds a CII document in memory. The generated one
 * is put together in three steps: a fixed head, one block per line item, then a tail with the
 * totals. Those totals are computed in whole cents from the line count, and turned into decimal
 * text only as they are written. Nothing is cached or shared, so a caller should build its text
 * before the timed loop.
 */
#pragma once
// The invoices the benchmarks run on: the example CII invoice, and generated ones with
// as many lines as asked for.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace belvarn_bench {

inline std::string example_invoice() {
    // The path is joined at compile time, so BELVARN_SOURCE_DIR has to be a string literal. Binary
    // mode keeps the bytes as they are on disk, with no line-end translation.
    std::ifstream in(BELVARN_SOURCE_DIR "/examples/invoice-cii.xml", std::ios::binary);
    // Stream-buffer iterators copy each byte, whitespace included, where formatted extraction
    // would skip it. If the file did not open, both iterators are equal from the start and the
    // result is empty; BM_receive_example tests for that.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes an amount in cents as a decimal with two places, using integers alone so that no binary
// rounding can reach a total. 119000 becomes "1190.00" and 7 becomes "0.07". Amounts must be zero
// or more, because / and % would both carry a minus sign into the text.
inline std::string cents(std::int64_t c) {
    std::string s = std::to_string(c / 100) + ".";
    const std::int64_t frac = c % 100;
    // to_string drops leading zeros, so a remainder below ten needs one put back: 1905 cents give
    // 19 and 5, which must read "19.05" and not "19.5".
    if (frac < 10) s += '0';
    return s + std::to_string(frac);
}

// An XRechnung invoice with `lines` lines of 10.00 at 19 %, totals that add up.
inline std::string cii_invoice(int lines) {
    // The head leaves rsm:SupplyChainTradeTransaction and the root element open; the tail closes
    // both after the line items.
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
    // Line ids count from 1. With zero lines the loop adds nothing and the totals below come out
    // as 0.00.
    for (int i = 1; i <= lines; ++i) {
        // Only the id varies. Quantity 1 at a price of 10.00 gives the line total of 10.00, and
        // the rate is 19; change one of these and the per-line factors for net and tax must change
        // with it.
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
    // 1000 cents per line, multiplied as long long so the product is not limited to int. 4000
    // lines give 4000000 cents, written as 40000.00.
    const std::int64_t net = 1000LL * lines;
    // 19 % of 1000 cents is exactly 190, so tax per line and tax on the sum agree without
    // rounding. 4000 lines give 760000 cents, or 7600.00, and a grand total of 47600.00.
    const std::int64_t tax = 190LL * lines;
    // The tail follows the line items because CII fixes the order: lines, agreement, delivery,
    // settlement. The street name is split after \x9f on purpose: a hex escape takes as many hex
    // digits as follow, so the "e" of the next literal would otherwise be read as part of it. Net
    // appears as tax basis, line total and tax basis total, tax twice, and their sum as both grand
    // total and amount due, so all come from the same two variables.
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

}  // namespace belvarn_bench
