/*
 * Checks the invoice model as plain data: that a note keeps its text untouched, that copying an
 * invoice shares nothing with the original, and that the VAT categories come back sorted and
 * distinct. The copy test draws on one large fixture that fills the groups, nests sub lines two
 * deep and is built afresh by each call. It compares the whole copy first and changes it
 * afterwards, so a failed comparison can't be blamed on the edits. The category test builds small
 * invoices of its own from one-field helpers.
 */
#include "core/invoice/invoice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn::invoice {
namespace {

using namespace std::string_view_literals;

TEST(InvoiceNote, MakeHoldsTheTextWithoutSubject) {
    // The empty and the padded text are the edge cases: the empty one must stay a present, empty
    // note rather than turn absent, and the padding must not be trimmed.
    for (const std::string text : {"Thanks", "", "  padded  "}) {
        SCOPED_TRACE(text);
        const InvoiceNote note = InvoiceNote::make(text);
        EXPECT_EQ(note.note, std::optional<std::string>(text));
        EXPECT_EQ(note.subject_code, std::nullopt);
    }
}

// The value is lo divided by ten to the power of scale: dec(25, 1) is 2.5, dec(909, 2) is 9.09 and
// dec(1900, 2) is 19.00.
numeric::Decimal dec(std::uint32_t lo, std::uint8_t scale) { return numeric::Decimal{.lo = lo, .scale = scale}; }

// every group filled at least once, sub lines nested two deep
Invoice whole_invoice() {
    // Here line2 is present but empty, a state the model keeps apart from an absent one. The
    // seller, the tax representative and the delivery each receive their own copy of this address.
    const PostalAddress address{.line1 = "Main St 1", .line2 = "", .line3 = "c/o", .city = "Berlin",
                                .post_code = "10115", .subdivision = "BE", .country = "DE"};
    // The figures fit together: the gross price 4.1 less the discount 0.1 is the net price 4, and
    // the allowance of 100 is about 9.09 percent of its base 1100. Designated initialisers must
    // follow the declaration order of the members, so a field added here has to go in at its
    // declared place.
    InvoiceLine line{
        .id = "1",
        .note = "line note",
        .order_line_reference = "10",
        .accounting_reference = "4711",
        .object_identifier = Identifier::schemed("OBJ", "AAB"),
        .quantity = {dec(25, 1)},
        .unit_code = "H87",
        .net_amount = {1000},
        .period = Period{.start = Date{2024, 1, 1}, .end = Date{2024, 1, 31}},
        .allowances = {LineAllowanceCharge{.amount = {100}, .base_amount = InvoiceAmount{1100},
                                           .percentage = Percentage{dec(909, 2)}, .reason = "bulk",
                                           .reason_code = "95"}},
        .charges = {LineAllowanceCharge{.amount = {50}, .reason_code = "FC"}},
        .price = PriceDetails{.net_price = {dec(4, 0)}, .price_discount = UnitPriceAmount{dec(1, 1)},
                              .gross_price = UnitPriceAmount{dec(41, 1)}, .base_quantity = Quantity{dec(1, 0)},
                              .base_quantity_code = "H87"},
        .vat = LineVat{.category = "S", .rate = Percentage{dec(1900, 2)}},
        .item = Item{.name = "widget", .description = "blue", .seller_identifier = "W-1",
                     .buyer_identifier = "B-1", .standard_identifier = Identifier::schemed("4012345678901", "0160"),
                     .classification_identifiers = {Identifier{.content = "123", .scheme = "STI",
                                                               .scheme_version = "2.0"}},
                     .origin_country = "CN",
                     .attributes = {ItemAttribute{.name = "colour", .value = "blue"}}},
    };
    extensions::SubInvoiceLine sub = extensions::SubInvoiceLine::from(line);
    sub.children.push_back(extensions::SubInvoiceLine{.id = "1.1.1", .net_amount = {5}});
    return Invoice{
        .kind = DocumentKind::CreditNote,
        .specification_id = "urn:cen.eu:en16931:2017",
        .business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0",
        .number = "INV-1",
        .issue_date = Date{2024, 2, 29},
        .type_code = "381",
        .currency = "EUR",
        .vat_accounting_currency = "SEK",
        .vat_point_date = Date{2024, 2, 1},
        .vat_point_date_code = "35",
        .due_date = Date{2024, 3, 31},
        .buyer_reference = "04011000-12345-03",
        .project_reference = "P",
        .contract_reference = "C",
        .purchase_order_reference = "PO",
        .sales_order_reference = "SO",
        .receiving_advice_reference = "RA",
        .despatch_advice_reference = "DA",
        .tender_reference = "T",
        .object_identifier = Identifier::schemed("O", "AAB"),
        .accounting_reference = "AR",
        .payment_terms = "30 days",
        .notes = {InvoiceNote::make("thanks"), InvoiceNote{.subject_code = "AAI", .note = ""}},
        .preceding_invoices = {PrecedingInvoice{.reference = "INV-0", .issue_date = Date{2023, 12, 1}}},
        .seller = Party{.name = "Seller", .trading_name = "S", .identifiers = {Identifier::schemed("1", "0088")},
                        .legal_registration = Identifier{.content = "HRB 1"}, .vat_identifier = "DE123456789",
                        .tax_registration = "12/345/67890", .additional_legal_information = "GmbH",
                        .electronic_address = Identifier::schemed("s@example.com", "EM"), .address = address,
                        .contact = Contact{.name = "Ann", .phone = "+49", .email = "ann@example.com"}},
        .buyer = Party{.name = "Buyer", .address = PostalAddress{.country = "FR"}},
        .payee = Payee{.name = "Payee", .identifier = Identifier{.content = "P1"},
                       .legal_registration = Identifier{.content = "L1"}},
        .tax_representative = TaxRepresentative{.name = "Rep", .vat_identifier = "FR1", .address = address},
        .delivery = Delivery{.party_name = "Dock", .location = Identifier::schemed("LOC", "0088"),
                             .date = Date{2024, 2, 2}, .address = address},
        .invoicing_period = Period{.start = Date{2024, 1, 1}},
        .payment = PaymentInstructions{.means_code = "58", .means_text = "SEPA", .remittance_information = "INV-1",
                                       .means = PaymentMeans{std::vector<CreditTransfer>{
                                           CreditTransfer{.account_identifier = "DE02120300000000202051",
                                                          .account_name = "Seller",
                                                          .provider_identifier = "BYLADEM1001"},
                                           CreditTransfer{.account_identifier = "DE75512108001245126199"}}}},
        .allowances = {DocumentAllowanceCharge{.amount = {10}, .vat = LineVat{.category = "Z"}, .reason = "r"}},
        .charges = {DocumentAllowanceCharge{.amount = {20}, .percentage = Percentage{dec(2, 0)},
                                            .vat = LineVat{.category = "S", .rate = Percentage{dec(19, 0)}}}},
        .vat_breakdown = {VatBreakdown{.taxable_amount = {1000}, .tax_amount = {190}, .category = "S",
                                       .rate = Percentage{dec(19, 0)}},
                          VatBreakdown{.category = "E", .exemption_reason = "exempt",
                                       .exemption_reason_code = "VATEX-EU-132"}},
        .attachments = {SupportingDocument{.reference = "TS-1", .description = "timesheet",
                                           .uri = "https://example.com",
                                           .attachment = Attachment::make({std::byte{1}, std::byte{0}}, "text/csv",
                                                                          "ts.csv")
                                                             .value()}},
        .lines = {line},
        .totals = DocumentTotals{.line_total = {1000}, .allowance_total = InvoiceAmount{10},
                                 .charge_total = InvoiceAmount{20}, .taxable_total = {1010},
                                 .vat_total = InvoiceAmount{190}, .vat_total_accounting = InvoiceAmount{2000},
                                 .gross_total = {1200}, .paid = InvoiceAmount{100}, .rounding = InvoiceAmount{0},
                                 .due = {1100}},
        .extensions = extensions::Extensions{
            .advance_payments = {extensions::AdvancePayment{.gross = {100}, .received_on = Date{2024, 1, 15},
                                                            .tax = {VatBreakdown{.category = "S"}},
                                                            .reference = "ADV-1", .reference_date = Date{2024, 1, 10}}},
            .sub_invoice_lines = {extensions::SubLines{0, {sub}}},
            .third_party_payments = {extensions::ThirdPartyPayment{.payment_type = "fee", .amount = InvoiceAmount{5},
                                                                   .description = "d"}}},
    };
}

// A shared pointer or a view anywhere in the tree would pass the equality check but show up once
// the copy is changed, so the test edits the copy at several depths and then reads the original.
TEST(Invoice, CopiesWholeAndIndependently) {
    // Checked at compile time: a member that can't be copied stops the build here instead of
    // failing somewhere in a writer.
    static_assert(std::copyable<Invoice>);
    const Invoice original = whole_invoice();
    Invoice copy = original;

    EXPECT_EQ(copy, original);
    // The checked at() calls confirm that the nested sub lines arrived before the plain subscripts
    // further down rely on them.
    const auto& sub = copy.extensions.sub_invoice_lines.at(0).second.at(0);
    EXPECT_EQ(sub.item, original.lines[0].item);
    EXPECT_EQ(sub.children.at(0).id, "1.1.1");

    // the writers' case: change the copy's BT-24, the original keeps its own
    copy.specification_id = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
    // Compared with an optional string, so an absent identifier in the original would fail as well
    // as a changed one.
    EXPECT_EQ(original.specification_id, std::optional<std::string>("urn:cen.eu:en16931:2017"));

    // nothing is shared, however deep
    copy.extensions.sub_invoice_lines[0].second[0].children[0].id = "changed";
    // The means must hold the credit transfer list, as std::get throws for another alternative.
    // Entry 1 is picked because the fixture leaves its account name absent, which makes a leaked
    // change visible as a value where none was.
    std::get<std::vector<CreditTransfer>>(*copy.payment->means)[1].account_name = "changed";
    // The fixture's attachment has two bytes; the copy grows to three while the original must
    // still count two.
    copy.attachments[0].attachment->content.push_back(std::byte{2});
    // Only the digits change, not the scale, so the copy's rate goes from 19.00 to 0.07.
    copy.lines[0].vat.rate->value.lo = 7;
    EXPECT_EQ(original.extensions.sub_invoice_lines[0].second[0].children[0].id, "1.1.1");
    EXPECT_EQ(std::get<std::vector<CreditTransfer>>(*original.payment->means)[1].account_name, std::nullopt);
    EXPECT_EQ(original.attachments[0].attachment->content.size(), 2U);
    // The original holds 1900 at scale 2 and is compared with 19 at scale 0, so this line also
    // depends on decimals being equal by value and not by digits and scale.
    EXPECT_EQ(original.lines[0].vat.rate->value, (numeric::Decimal{.lo = 19}));
}

// Runs a table of invoices through categories_used, covering repeats, a code that names no
// category, each of the four sources and the empty invoice.
TEST(Invoice, CategoriesUsedAreSortedDistinctAndSkipUnknownCodes) {
    using enum codes::VatCategory;
    // The helpers fill in the category alone and leave the other members at their defaults, as
    // categories_used reads nothing else.
    const auto line = [](std::string category) { return InvoiceLine{.vat = LineVat{.category = std::move(category)}}; };
    const auto allowance_charge = [](std::string category) {
        return DocumentAllowanceCharge{.vat = LineVat{.category = std::move(category)}};
    };
    const auto breakdown = [](std::string category) { return VatBreakdown{.category = std::move(category)}; };
    struct Case {
        const char* name;
        Invoice invoice;
        std::vector<codes::VatCategory> want;
    };
    // The wanted lists follow the enumeration, not the alphabet and not the order in which the
    // sources are read: the second case meets S, S, Z, XX, E and wants S, Z, E, while the third
    // meets B, AE, K, O and wants AE, K, O, B. The last case pins down that codes are matched as
    // written, without trimming or changing case.
    const Case cases[] = {
        {"nothing named", {}, {}},
        {"lines S S Z, charge XX, breakdown E",
         {.charges = {allowance_charge("XX")},
          .vat_breakdown = {breakdown("E")},
          .lines = {line("S"), line("S"), line("Z")}},
         {S, Z, E}},
        {"every source counts, sorted in category order",
         {.allowances = {allowance_charge("AE")}, .charges = {allowance_charge("K")},
          .vat_breakdown = {breakdown("O")}, .lines = {line("B")}},
         {AE, K, O, B}},
        {"raw codes only: lower case, padded and empty name none",
         {.allowances = {allowance_charge("s")}, .charges = {allowance_charge(" S")},
          .vat_breakdown = {breakdown("")}, .lines = {line("S "), line("ae")}},
         {}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, since the comparison itself shows only the two
        // lists.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(categories_used(c.invoice), c.want);
    }
}

}  // namespace
}  // namespace belvarn::invoice
