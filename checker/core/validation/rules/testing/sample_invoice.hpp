/*
 * Builds one valid invoice in memory for rule tests to copy and alter. The three parsing helpers
 * turn literals into the project's decimal, amount and date types, and sample_invoice fills the
 * fields with them. The figures depend on each other, so a change to one amount has to be carried
 * through the line, the VAT group and the totals.
 */
#pragma once
// Test-only: a small invoice that every rule family accepts as it stands (one line, one
// VAT group, totals that add up), for tests that change one thing and watch one rule.

#include "core/invoice/invoice.hpp"
#include "core/numeric/numeric.hpp"

#include <cstdlib>
#include <string_view>

namespace belvarn::validation::rules::testing {

// Ends the whole test program on unreadable text, since a helper that returns a value cannot use
// gtest's ASSERT macros, which need a void function.
inline numeric::Decimal dec(std::string_view text) {
    const auto d = numeric::parse_decimal(text);
    if (!d) std::abort();  // a typo in a test fixture
    return *d;
}
inline amount::InvoiceAmount amt(std::string_view text) {
    const auto a = amount::InvoiceAmount::parse(text);
    if (!a) std::abort();
    return *a;
}
inline date::Date day(std::string_view text) {
    const auto d = date::Date::parse(text);
    if (!d) std::abort();
    return *d;
}

// Returns a fresh invoice by value, so a test can change its own copy freely. Contract reference,
// tender reference, item classifications and item attributes stay unset; tests that need them add
// them.
inline invoice::Invoice sample_invoice() {
    using namespace invoice;
    Invoice inv;
    inv.kind = DocumentKind::Invoice;
    inv.specification_id = "urn:cen.eu:en16931:2017";
    inv.number = "INV-2024-001";
    inv.issue_date = day("2024-01-15");
    inv.type_code = "380";
    inv.currency = "EUR";
    inv.due_date = day("2024-02-14");
    inv.buyer_reference = "04011000-12345-34";
    inv.payment_terms = "30 days net";

    inv.seller.name = "Lieferant GmbH";
    inv.seller.vat_identifier = "DE123456789";
    inv.seller.electronic_address = Identifier{.content = "rechnung@lieferant.example", .scheme = "EM"};
    inv.seller.address = PostalAddress{
        .line1 = "Hauptstraße 1", .city = "Berlin", .post_code = "10115", .country = "DE"};
    inv.seller.contact = Contact{.name = "Erika Muster", .phone = "+49 30 1234567", .email = "erika@lieferant.example"};

    inv.buyer.name = "Kunde AG";
    inv.buyer.electronic_address = Identifier{.content = "eingang@kunde.example", .scheme = "EM"};
    inv.buyer.address = PostalAddress{.line1 = "Marktplatz 2", .city = "Hamburg", .post_code = "20095", .country = "DE"};

    inv.payment = PaymentInstructions{
        .means_code = "58",
        .means = PaymentMeans{std::vector<CreditTransfer>{
            CreditTransfer{.account_identifier = "DE89370400440532013000"}}},
    };

    InvoiceLine line;
    line.id = "1";
    line.quantity = Quantity{dec("2")};
    line.unit_code = "C62";
    line.net_amount = amt("100.00");
    // Quantity 2 at 50.00 gives the net amount of 100.00.
    line.price.net_price = UnitPriceAmount{dec("50.00")};
    line.vat = LineVat{.category = "S", .rate = Percentage{dec("19")}};
    line.item.name = "Schraube";
    inv.lines.push_back(line);

    // Category and rate repeat those of the line: 19 % of 100.00 is 19.00.
    inv.vat_breakdown.push_back(VatBreakdown{
        .taxable_amount = amt("100.00"), .tax_amount = amt("19.00"), .category = "S", .rate = Percentage{dec("19")}});

    // 100.00 plus 19.00 VAT gives 119.00, all of it due.
    inv.totals = DocumentTotals{
        .line_total = amt("100.00"),
        .taxable_total = amt("100.00"),
        .vat_total = amt("19.00"),
        .gross_total = amt("119.00"),
        .due = amt("119.00"),
    };
    return inv;
}

}  // namespace belvarn::validation::rules::testing
