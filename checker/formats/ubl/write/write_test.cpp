/*
 * Runs the whole writer on variations of one sample invoice. Each case changes a fresh sample,
 * writes it, reads texts back from the result by path and compares the complete list of entries in
 * short form. A loss that goes unreported, or an entry too many, therefore fails a case as surely
 * as a wrong text. The tables cover the document level, the parties, the lines and what a credit
 * note does differently.
 */
#include "formats/ubl/write/write.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"
#include "formats/record/testing.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::ubl::write {
namespace {

using namespace belvarn::invoice;
using belvarn::extensions::SubInvoiceLine;
using belvarn::extensions::SubLineQuantity;
using belvarn::extensions::ThirdPartyPayment;
using belvarn::validation::rules::testing::amt;
using belvarn::validation::rules::testing::day;
using belvarn::validation::rules::testing::dec;
using belvarn::validation::rules::testing::sample_invoice;
using record::testing::at;
using record::testing::brief;

using Texts = std::vector<std::string>;

// One row of a table. `change` is a plain function pointer, so its lambda cannot capture anything.
// Paths leave out the root and the cac: and cbc: prefixes; a last step /@name reads one attribute
// and a bare /@ lists the attribute names. `waived` comes last with a default, so rows without a
// waiver can omit it.
struct Case {
    std::string_view name;
    void (*change)(Invoice&);
    std::vector<std::pair<std::string, Texts>> want;  // path below the root, texts there (none: absent)
    Texts entries;                                    // brief
    std::vector<std::string_view> waived{};
};

// Starts from a new sample each time, so no case sees another's changes. The checks are EXPECT, so
// one wrong path does not hide the others, and the traces name the case and the path.
void run(const Case& c) {
    SCOPED_TRACE(c.name);
    Invoice invoice = sample_invoice();
    c.change(invoice);
    const auto written = write(invoice, c.waived);
    for (const auto& [path, texts] : c.want) {
        SCOPED_TRACE(path);
        EXPECT_EQ(at(written.text, path), texts);
    }
    // Compares the whole list in order, also when it is empty. The short form is the kind, then
    // the term and the value where there are any, as in "derived BT-110 = 26.00"; an entry without
    // a term is the bare kind.
    EXPECT_EQ(brief(written.entries), c.entries);
}

// Path prefixes for the tables. A path gathers the texts of all elements it matches, in document
// order, so three payment means under M give three texts.
const std::string S = "AccountingSupplierParty/Party/";
const std::string B = "AccountingCustomerParty/Party/";
const std::string M = "PaymentMeans/";
const std::string L = "InvoiceLine/";

// Header, totals, references and payments. The second case replaces the sample by an empty
// invoice: the required totals still appear as 0.00 with an empty currencyID, and the five schema
// entries come in the order in which the writer meets the gaps.
TEST(UblWrite, DocumentLevel) {
    const Case cases[] = {
        {"the sample as it is", [](Invoice&) {}, {{"ID", {"INV-2024-001"}}, {"DueDate", {"2024-02-14"}}}, {}},
        {"nothing but the zero totals",
         [](Invoice& i) { i = Invoice{}; },
         {{"ID", {}},
          {"LegalMonetaryTotal/LineExtensionAmount", {"0.00"}},
          {"LegalMonetaryTotal/TaxExclusiveAmount", {"0.00"}},
          {"LegalMonetaryTotal/TaxInclusiveAmount", {"0.00"}},
          {"LegalMonetaryTotal/PayableAmount", {"0.00"}},
          {"LegalMonetaryTotal/PayableAmount/@currencyID", {""}},
          {"AccountingSupplierParty", {}},
          {"DocumentCurrencyCode", {}}},
         {"schema BT-1", "schema BT-2", "schema BG-4", "schema BG-7", "schema BG-25"}},
        {"notes with and without subject code",
         [](Invoice& i) {
             // The three shapes of a note: code and text, code alone, and text alone, which gets
             // no # signs.
             i.notes = {InvoiceNote{.subject_code = "AAK", .note = "Skonto"}, InvoiceNote{.subject_code = "AAK"},
                        InvoiceNote::make("plain")};
         },
         {{"Note", {"#AAK#Skonto", "#AAK#", "plain"}}},
         {}},
        {"BT-110 as the sum of BT-117",
         [](Invoice& i) {
             // Without BT-110 the writer adds up the rows: 19.00 + 7.00 = 26.00. Both rows have
             // category S and still stay two subtotals, since rows are not merged.
             i.totals.vat_total.reset();
             i.vat_breakdown = {VatBreakdown{.tax_amount = amt("19.00"), .category = "S"},
                                VatBreakdown{.tax_amount = amt("7.00"), .category = "S"}};
         },
         {{"TaxTotal/TaxAmount", {"26.00"}}, {"TaxTotal/TaxSubtotal/TaxAmount", {"19.00", "7.00"}}},
         {"derived BT-110 = 26.00"}},
        {"the sum of BT-117 overflows",
         [](Invoice& i) {
             // The first addition, zero plus the largest value, still fits; the second overflows.
             // No cac:TaxTotal is written then, not even for the subtotals, and a single entry
             // names BG-23.
             i.totals.vat_total.reset();
             const InvoiceAmount big{.minor_units = std::numeric_limits<std::int64_t>::max()};
             i.vat_breakdown = {VatBreakdown{.tax_amount = big, .category = "S"},
                                VatBreakdown{.tax_amount = big, .category = "S"}};
         },
         {{"TaxTotal", {}}},
         {"dropped BG-23"}},
        {"no BT-110 and no breakdown",
         [](Invoice& i) {
             // With no rows there is nothing to sum, so the missing element is not reported,
             // unlike the overflow above.
             i.totals.vat_total.reset();
             i.vat_breakdown.clear();
         },
         {{"TaxTotal", {}}},
         {}},
        {"BT-6 without BT-111", [](Invoice& i) { i.vat_accounting_currency = "USD"; }, {{"TaxTotal/TaxAmount", {"19.00"}}}, {}},
        {"BT-6 with BT-111",
         [](Invoice& i) {
             // The second total follows the sample's own 19.00 and carries BT-6 as its currency.
             // The case before this one sets BT-6 alone and gets no second total.
             i.vat_accounting_currency = "USD";
             i.totals.vat_total_accounting = amt("20.00");
         },
         {{"TaxTotal/TaxAmount", {"19.00", "20.00"}}, {"TaxTotal/TaxAmount/@currencyID", {"EUR", "USD"}}},
         {}},
        {"a period with only BT-8",
         [](Invoice& i) { i.vat_point_date_code = "35"; },
         {{"InvoicePeriod/DescriptionCode", {"35"}}, {"InvoicePeriod/StartDate", {}}},
         {}},
        {"a period without dates and no BT-8",
         [](Invoice& i) { i.invoicing_period = Period{}; },
         {{"InvoicePeriod", {}}},
         {"dropped BG-14"}},
        {"BT-14 without BT-13",
         [](Invoice& i) { i.sales_order_reference = "SO-1"; },
         {{"OrderReference/ID", {""}}, {"OrderReference/SalesOrderID", {"SO-1"}}},
         {"derived BT-13"}},
        {"an empty BG-DEX-09 payment, then one with a type",
         [](Invoice& i) { i.extensions.third_party_payments = {ThirdPartyPayment{}, ThirdPartyPayment{.payment_type = "X"}}; },
         {{"PrepaidPayment/ID", {"X"}}},
         {"dropped BG-DEX-09[0]"},
         {"UBL-CR-470"}},
        {"a BG-DEX-09 payment where UBL-CR-470 holds",
         [](Invoice& i) { i.extensions.third_party_payments = {ThirdPartyPayment{.payment_type = "X"}}; },
         {{"PrepaidPayment", {}}},
         {"prohibited"}},
        {"two advance payments",
         [](Invoice& i) {
             // There are no paths to check, because the payments leave no trace in the document:
             // one entry for each, indexed from 0, is all that remains.
             i.extensions.advance_payments = {belvarn::extensions::AdvancePayment{.gross = amt("1.00")},
                                              belvarn::extensions::AdvancePayment{.gross = amt("2.00")}};
         },
         {},
         {"dropped BG-X-45[0]", "dropped BG-X-45[1]"}},
        {"a direct debit with only BT-90",
         [](Invoice& i) {
             // The creditor identifier goes to the seller as a party identification with scheme
             // SEPA. That leaves nothing for a cac:PaymentMandate, so BG-19 is reported as dropped
             // although BT-90 itself was written.
             i.payment = PaymentInstructions{.means_code = "59",
                                             .remittance_information = "R1",
                                             .means = PaymentMeans{DirectDebit{.creditor_identifier = "DE98ZZZ09999999999"}}};
         },
         {{S + "PartyIdentification/ID", {"DE98ZZZ09999999999"}},
          {S + "PartyIdentification/ID/@schemeID", {"SEPA"}},
          {M + "PaymentMeansCode", {"59"}},
          {M + "PaymentID", {"R1"}},
          {M + "PaymentMandate", {}}},
         {"dropped BG-19"}},
        {"three credit transfers",
         [](Invoice& i) {
             // Works on the payment instructions the sample already has, so the sample must keep
             // them. The code and the remittance text are repeated in each payment means, but
             // BT-82 appears as the name attribute of one alone.
             i.payment->means_text = "SEPA";
             i.payment->remittance_information = "R1";
             // Replaces the sample's own account, so that A, B and C are the only accounts in the
             // output.
             i.payment->means = PaymentMeans{std::vector<CreditTransfer>{
                 {.account_identifier = "A"}, {.account_identifier = "B"}, {.account_identifier = "C"}}};
         },
         {{M + "PaymentMeansCode", {"58", "58", "58"}},
          {M + "PaymentID", {"R1", "R1", "R1"}},
          // once in the document (UBL-SR-46)
          {M + "PaymentMeansCode/@name", {"SEPA"}},
          {M + "PayeeFinancialAccount/ID", {"A", "B", "C"}}},
         {}},
    };
    for (const auto& c : cases) run(c);
}

// Sellers, buyers and payment details. The first two cases differ in the party alone: a buyer
// keeps the first of three identifiers and the others are reported with their values, while a
// seller keeps all three. A card with no number still gets its element, with "NA" as the network
// and a schema entry for BT-87.
TEST(UblWrite, Parties) {
    const Case cases[] = {
        {"a buyer with three identifiers",
         [](Invoice& i) { i.buyer.identifiers = {{.content = "b1"}, {.content = "b2"}, {.content = "b3"}}; },
         {{B + "PartyIdentification/ID", {"b1"}}},
         {"dropped BT-46 = b2", "dropped BT-46 = b3"}},
        {"a seller with three identifiers",
         [](Invoice& i) { i.seller.identifiers = {{.content = "s1"}, {.content = "s2"}, {.content = "s3"}}; },
         {{S + "PartyIdentification/ID", {"s1", "s2", "s3"}}},
         {}},
        {"BT-90 already among the seller's identifiers",
         [](Invoice& i) {
             // Content and scheme both match what BT-90 would add, so the seller keeps one
             // identifier and it is not written twice.
             i.seller.identifiers = {{.content = "DE98ZZZ09999999999", .scheme = "SEPA"}};
             i.payment = PaymentInstructions{
                 .means_code = "59",
                 .means = PaymentMeans{DirectDebit{.mandate_reference = "M1", .creditor_identifier = "DE98ZZZ09999999999"}}};
         },
         {{S + "PartyIdentification/ID/@schemeID", {"SEPA"}}, {M + "PaymentMandate/ID", {"M1"}}},
         {}},
        {"BT-90 beside a scheme that differs in case",
         [](Invoice& i) {
             // The scheme is compared with regard to case: "sepa" does not count as SEPA, so BT-90
             // is added as a second identifier beside the first.
             i.seller.identifiers = {{.content = "DE98ZZZ09999999999", .scheme = "sepa"}};
             i.payment = PaymentInstructions{
                 .means_code = "59",
                 .means = PaymentMeans{DirectDebit{.mandate_reference = "M1", .creditor_identifier = "DE98ZZZ09999999999"}}};
         },
         {{S + "PartyIdentification/ID/@schemeID", {"sepa", "SEPA"}}},
         {}},
        {"BT-90 of blanks",
         [](Invoice& i) {
             // An identifier of blanks counts as none: the seller gets no identification, and no
             // entry is made. The mandate reference keeps the payment mandate filled, so BG-19 is
             // not dropped as in the case with BT-90 alone.
             i.payment = PaymentInstructions{
                 .means_code = "59", .means = PaymentMeans{DirectDebit{.mandate_reference = "M1", .creditor_identifier = "  "}}};
         },
         {{S + "PartyIdentification", {}}},
         {}},
        {"a buyer with only an e-mail address",
         [](Invoice& i) { i.buyer = Party{.contact = Contact{.email = "a@b.example"}}; },
         {{B + "Contact/ElectronicMail", {"a@b.example"}}, {B + "PostalAddress", {}}, {B + "PartyLegalEntity", {}}},
         {}},
        {"VAT and tax registration identifiers",
         [](Invoice& i) { i.seller.tax_registration = "201/113/40209"; },
         {{S + "PartyTaxScheme/CompanyID", {"DE123456789", "201/113/40209"}},
          {S + "PartyTaxScheme/TaxScheme/ID", {"VAT", "FC"}}},
         {}},
        {"a card without BT-87 and BT-88",
         [](Invoice& i) { i.payment = PaymentInstructions{.means_code = "48", .means = PaymentMeans{PaymentCard{}}}; },
         {{M + "CardAccount/NetworkID", {"NA"}}, {M + "CardAccount/PrimaryAccountNumberID", {}}},
         {"schema BT-87"}},
        {"BT-82 without BT-81",
         [](Invoice& i) {
             // BT-82 is written as an attribute of the code element, so without BT-81 it has
             // nowhere to go. The missing code is reported as a schema gap, and the account is
             // written all the same.
             i.payment->means_code.reset();
             i.payment->means_text = "Überweisung";
         },
         {{M + "PaymentMeansCode", {}}, {M + "PayeeFinancialAccount/ID", {"DE89370400440532013000"}}},
         {"schema BT-81"}},
        {"a supporting document with only BT-122",
         [](Invoice& i) { i.attachments = {SupportingDocument{.reference = "D1"}}; },
         {{"AdditionalDocumentReference/ID", {"D1"}}, {"AdditionalDocumentReference/Attachment", {}}},
         {}},
        {"an identifier with a scheme version but no scheme",
         [](Invoice& i) { i.seller.legal_registration = Identifier{.content = "HRB 1", .scheme_version = "2"}; },
         {{S + "PartyLegalEntity/CompanyID/@", {"schemeVersionID"}}},
         {}},
        {"a buyer with additional legal information",
         [](Invoice& i) { i.buyer.additional_legal_information = "AG"; },
         {{B + "PartyLegalEntity/CompanyLegalForm", {}}, {B + "PartyLegalEntity/RegistrationName", {"Kunde AG"}}},
         {"prohibited"}},
    };
    for (const auto& c : cases) run(c);
}

// A sub line with quantity, amount, VAT category and price filled in, so that it causes no entries
// of its own. Cases take parts away or add children and a period, and what is then reported comes
// from that change.
SubInvoiceLine sub(std::string id) {
    return SubInvoiceLine{.id = std::move(id),
                          .quantity = SubLineQuantity{.value = Quantity{dec("1")}, .unit_code = "C62"},
                          .net_amount = amt("1.00"),
                          .vat = LineVat{.category = "S"},
                          .price = PriceDetails{.net_price = UnitPriceAmount{dec("1.00")}}};
}

// Lines, sub lines, items and prices. A gross price without a discount needs a cbc:Amount in its
// allowance, so 0.00 is written and reported as derived. An item attribute lacking both name and
// value is likewise written with empty texts and two derived entries. Entries about a line start
// with its path, such as BG-25[0].
TEST(UblWrite, Lines) {
    const Case cases[] = {
        {"a credit note line with two sub lines",
         [](Invoice& i) {
             // UBL-CR-646 is waived here, so the prohibition cannot be what removes the sub lines:
             // the document kind is. One entry stands for both of them.
             i.kind = DocumentKind::CreditNote;
             // The 0 is the index of the invoice line that the sub lines belong to, and must match
             // a line the sample has.
             i.extensions.sub_invoice_lines = {{0, {sub("1.1"), sub("1.2")}}};
         },
         {{"CreditNoteLine/CreditedQuantity", {"2"}}, {"CreditNoteLine/SubInvoiceLine", {}}},
         {"dropped BG-25[0]/BG-DEX-01"},
         {"UBL-CR-646"}},
        {"sub lines two deep, UBL-CR-646 waived",
         [](Invoice& i) {
             // The child is attached before the outer line goes into the list, because the braces
             // copy `outer` and later changes to it would be lost.
             auto outer = sub("1.1");
             outer.children = {sub("1.1.1")};
             i.extensions.sub_invoice_lines = {{0, {outer}}};
         },
         {{L + "SubInvoiceLine/ID", {"1.1"}}, {L + "SubInvoiceLine/SubInvoiceLine/ID", {"1.1.1"}}},
         {},
         {"UBL-CR-646"}},
        {"sub lines two deep where UBL-CR-646 holds",
         [](Invoice& i) {
             // The same tree as above without the waiver. The prohibition takes the outer sub line
             // with everything below it, so there is one entry and not one for each level.
             auto outer = sub("1.1");
             outer.children = {sub("1.1.1")};
             i.extensions.sub_invoice_lines = {{0, {outer}}};
         },
         {{L + "SubInvoiceLine", {}}},
         {"prohibited"}},
        {"a sub line without quantity, and one whose period has no dates",
         [](Invoice& i) {
             // Two gaps treated differently: a missing quantity just leaves its element out, while
             // a period that is present without dates is reported. The waiver is needed to see
             // this, as the sub line would otherwise be left out whole.
             auto s = sub("1.1");
             s.quantity.reset();
             s.period = Period{};
             i.extensions.sub_invoice_lines = {{0, {s}}};
         },
         {{L + "SubInvoiceLine/InvoicedQuantity", {}}, {L + "SubInvoiceLine/InvoicePeriod", {}}},
         {"dropped BG-25[0]/BG-DEX-01[0]/BG-DEX-05"},
         {"UBL-CR-646"}},
        {"an empty unit code",
         [](Invoice& i) { i.lines[0].unit_code = ""; },
         {{L + "InvoicedQuantity/@", {""}}},
         {}},
        {"a gross price without discount",
         [](Invoice& i) { i.lines[0].price.gross_price = UnitPriceAmount{dec("10.00")}; },
         {{L + "Price/AllowanceCharge/Amount", {"0.00"}}, {L + "Price/AllowanceCharge/BaseAmount", {"10"}}},
         {"derived BG-25[0]/BT-147 = 0.00"}},
        {"a price with neither discount nor gross price",
         [](Invoice&) {},
         {{L + "Price/PriceAmount", {"50"}}, {L + "Price/AllowanceCharge", {}}},
         {}},
        {"an item attribute with neither name nor value",
         [](Invoice& i) { i.lines[0].item.attributes = {ItemAttribute{.name = "Farbe", .value = "rot"}, ItemAttribute{}}; },
         {{L + "Item/AdditionalItemProperty/Name", {"Farbe", ""}}, {L + "Item/AdditionalItemProperty/Value", {"rot", ""}}},
         {"derived BG-32[1]/BT-160", "derived BG-32[1]/BT-161"}},
        {"a line period with only an end date",
         [](Invoice& i) { i.lines[0].period = Period{.end = day("2024-01-31")}; },
         {{L + "InvoicePeriod/EndDate", {"2024-01-31"}}, {L + "InvoicePeriod/StartDate", {}}},
         {}},
        {"a line period without dates",
         [](Invoice& i) { i.lines[0].period = Period{}; },
         {{L + "InvoicePeriod", {}}},
         {"dropped BG-25[0]/BG-26"}},
        {"classification with scheme and version",
         [](Invoice& i) {
             // A classification names its scheme and version listID and listVersionID, where other
             // identifiers use schemeID and schemeVersionID.
             i.lines[0].item.classification_identifiers = {
                 Identifier{.content = "123", .scheme = "STI", .scheme_version = "4"}};
         },
         {{L + "Item/CommodityClassification/ItemClassificationCode/@", {"listID,listVersionID"}}},
         {}},
    };
    for (const auto& c : cases) run(c);
}

// A credit note keeps BT-9 in its first payment means and BT-11 as a document reference
// of type 50, where its reader looks for them; BG-DEX-09 has no place in it.
TEST(UblWrite, CreditNoteKeepsDueDateAndProjectReference) {
    const Case cases[] = {
        {"with payment instructions",
         [](Invoice& i) {
             // Changes the kind alone, keeping the sample's due date and payment instructions,
             // which together send BT-9 into the payment means.
             i.kind = DocumentKind::CreditNote;
             i.type_code = "381";
             i.project_reference = "P-7";
             // Three transfers give three payment means, yet the due date is expected once, which
             // shows that it goes into the first and is not repeated.
             i.payment->means = PaymentMeans{std::vector<CreditTransfer>{
                 {.account_identifier = "A"}, {.account_identifier = "B"}, {.account_identifier = "C"}}};
             // Both rules are waived, so the payment is lost to the credit note's element sequence
             // and not to a prohibition. The writer adds it without a term, hence the bare
             // "dropped".
             i.extensions.third_party_payments = {ThirdPartyPayment{.payment_type = "X", .amount = amt("5.00")}};
         },
         {{"CreditNoteTypeCode", {"381"}},
          {"DueDate", {}},
          {M + "PaymentDueDate", {"2024-02-14"}},
          {M + "PayeeFinancialAccount/ID", {"A", "B", "C"}},
          {"ProjectReference", {}},
          {"AdditionalDocumentReference/ID", {"P-7"}},
          {"AdditionalDocumentReference/DocumentTypeCode", {"50"}},
          {"PrepaidPayment", {}}},
         {"dropped"},
         {"UBL-CR-646", "UBL-CR-470"}},
        {"without payment instructions",
         [](Invoice& i) {
             i.kind = DocumentKind::CreditNote;
             // Without payment means the date has no place to go. The writer still adds
             // cbc:DueDate so that rendering drops it and the loss is reported under BT-9.
             i.payment.reset();
         },
         {{"DueDate", {}}, {"PaymentMeans", {}}},
         {"dropped BT-9"}},
    };
    for (const auto& c : cases) run(c);
}

}  // namespace
}  // namespace belvarn_formats::ubl::write
