/*
 * Runs small UBL fragments through the whole reader and checks the VAT breakdown rows, the tax
 * totals in two currencies and the entries recorded on the way. The fragments are assembled as
 * text, with a helper for the TaxSubtotal part, and the fixture returns the invoice together with
 * its entries. Entries are compared in order, as rendered text where wording and term matter and
 * as bare kinds where they do not.
 */
#include "formats/ubl/read/fixture.hpp"
#include "formats/ubl/read/read.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace belvarn_formats::ubl::read {
namespace {

using fixture::read_with_totals;
using fixture::texts;
using report::Kind;

// The category is pasted in unchecked, so a caller can leave it empty or add further children of
// TaxSubtotal after it. The tax amount is fixed at 0, because the tests look at the taxable
// amount.
std::string subtotal(std::string_view currency, std::string_view taxable, std::string_view category) {
    std::string s = "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"";
    s += currency;
    s += "\">";
    s += taxable;
    s += "</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"";
    s += currency;
    s += "\">0</cbc:TaxAmount>";
    s += category;
    s += "</cac:TaxSubtotal>";
    return s;
}

TEST(UblTaxes, SubtotalsAndTheirCategories) {
    // The first subtotal packs several cases into one category: a foreign scheme, a repeated
    // reason, an unknown Name, and a Percent outside the category. The second has no category at
    // all. The blank currencyID goes with a document that names no currency, so the amounts are
    // read without a currency to compare.
    const auto r = read_with_totals(
        "<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID><cac:TaxTotal>" +
        subtotal("", "100.00",
                 R"(<cac:TaxCategory><cbc:ID>E</cbc:ID><cbc:Percent>0</cbc:Percent>
                      <cbc:TaxExemptionReasonCode>VATEX-EU-79-C</cbc:TaxExemptionReasonCode>
                      <cbc:TaxExemptionReason>first</cbc:TaxExemptionReason>
                      <cbc:TaxExemptionReason>second</cbc:TaxExemptionReason><cbc:Name>x</cbc:Name>
                      <cac:TaxScheme><cbc:ID> gst </cbc:ID></cac:TaxScheme></cac:TaxCategory>
                    <cbc:Percent>0</cbc:Percent>)") +
        subtotal("", "50.00", "") + "</cac:TaxTotal>");
    const auto& rows = r.invoice.vat_breakdown;
    ASSERT_EQ(rows.size(), 2u);
    // Amounts are held in hundredths, so 100.00 is 10000.
    EXPECT_EQ(rows[0].taxable_amount, InvoiceAmount{10000});
    EXPECT_EQ(rows[0].category, "E");  // read all the same
    EXPECT_EQ(rows[0].rate, belvarn::numeric::Percentage{xml::xs_decimal("0").value()});
    EXPECT_EQ(rows[0].exemption_reason, "second");
    EXPECT_EQ(rows[0].exemption_reason_code, "VATEX-EU-79-C");
    EXPECT_EQ(rows[1].category, "");
    // An absent category leaves the rate unset, unlike the first row, where a written 0 is kept as
    // a rate.
    EXPECT_FALSE(rows[1].rate);

    // The two not-mapped entries come last, although the walk meets Name before the scheme is
    // examined. A change in that order breaks this comparison.
    const std::vector<std::string> expected{
        to_string(Entry::make(Kind::unmapped, "TaxCategory/TaxScheme/ID",
                              "a tax category under a scheme other than VAT; EN 16931 carries VAT only, and the "
                              "category is read as a VAT category")
                      .with_term("BG-23[0]/BT-118")
                      .with_value("gst")),
        to_string(Entry::make(Kind::missing, "Invoice/TaxTotal/TaxSubtotal",
                              "the VAT category code is absent; BR-47 requires it, and the model holds a "
                              "placeholder")
                      .with_term("BG-23[1]/BT-118")),
        to_string(Entry::make(Kind::unmapped, "TaxCategory/Name", report::not_mapped_message)),
        to_string(Entry::make(Kind::unmapped, "TaxSubtotal/Percent", report::not_mapped_message)),
    };
    EXPECT_EQ(texts(r.entries), expected);
}

TEST(UblTaxes, TaxTotalsInDocumentsAndTheirCurrencies) {
    struct Case {
        std::string_view name;
        std::string_view bt6;
        std::vector<std::pair<std::string_view, std::string_view>> totals;  // currency, amount
        // An empty optional means the total must stay unset, which is not the same as zero.
        std::optional<std::int64_t> bt110;
        std::optional<std::int64_t> bt111;
        std::vector<Kind> entries;
    };
    // With EUR as the invoice currency and SEK as the tax currency, 19.00 EUR becomes 1900 in
    // vat_total and 210.00 SEK becomes 21000 in vat_total_accounting. A second EUR total does not
    // replace the first: 1900 stays and a duplicate entry is added. A USD total fits neither
    // currency and is malformed, and so is "19,00", which leaves vat_total unset.
    const Case cases[] = {
        {"one in each currency", "SEK", {{"EUR", "19.00"}, {"SEK", "210.00"}}, 1900, 21000, {}},
        {"a second in the invoice currency", "", {{"EUR", "19.00"}, {"EUR", "20.00"}}, 1900, std::nullopt,
         {Kind::duplicate}},
        {"a third currency", "SEK", {{"EUR", "19.00"}, {"USD", "20.00"}}, 1900, std::nullopt, {Kind::malformed}},
        {"an unreadable amount", "", {{"EUR", "19,00"}}, std::nullopt, std::nullopt, {Kind::malformed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body = "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>";
        // The element is left out when there is no tax currency, so an absent code is tested and
        // not an empty one.
        if (!c.bt6.empty()) body += "<cbc:TaxCurrencyCode>" + std::string(c.bt6) + "</cbc:TaxCurrencyCode>";
        for (const auto& [currency, value] : c.totals) {
            body += "<cac:TaxTotal><cbc:TaxAmount currencyID=\"" + std::string(currency) + "\">" + std::string(value) +
                    "</cbc:TaxAmount></cac:TaxTotal>";
        }
        const auto r = read_with_totals(body);
        EXPECT_EQ(r.invoice.totals.vat_total, c.bt110 ? std::optional(InvoiceAmount{*c.bt110}) : std::nullopt);
        EXPECT_EQ(r.invoice.totals.vat_total_accounting,
                  c.bt111 ? std::optional(InvoiceAmount{*c.bt111}) : std::nullopt);
        std::vector<Kind> kinds;
        for (const Entry& e : r.entries) kinds.push_back(e.kind);
        // The texts are printed on failure, since the kinds alone do not tell which element was at
        // fault.
        EXPECT_EQ(kinds, c.entries) << testing::PrintToString(texts(r.entries));
    }
}

// The subtotal of the SEK total is kept as a second row next to the EUR one, so rows are neither
// merged by category nor dropped for their currency, although both have code S.
TEST(UblTaxes, SubtotalsOfEveryTaxTotalAreRead) {
    const auto r = read_with_totals(
        "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode><cbc:TaxCurrencyCode>SEK</cbc:TaxCurrencyCode>"
        "<cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">0</cbc:TaxAmount>" +
        subtotal("EUR", "1.00", "<cac:TaxCategory><cbc:ID>S</cbc:ID></cac:TaxCategory>") +
        "</cac:TaxTotal><cac:TaxTotal><cbc:TaxAmount currencyID=\"SEK\">0</cbc:TaxAmount>" +
        subtotal("SEK", "11.00", "<cac:TaxCategory><cbc:ID>S</cbc:ID></cac:TaxCategory>") + "</cac:TaxTotal>");
    ASSERT_EQ(r.invoice.vat_breakdown.size(), 2u);
    EXPECT_EQ(r.invoice.vat_breakdown[0].taxable_amount, InvoiceAmount{100});
    EXPECT_EQ(r.invoice.vat_breakdown[1].category, "S");
}

}  // namespace
}  // namespace belvarn_formats::ubl::read
