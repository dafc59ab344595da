/*
 * Tests the extension rules by changing a known invoice and comparing the labels of the resulting
 * findings with an expected list. Most tests fill a table of cases, each with a name, a change and
 * its labels, and pass it to expect_findings, which supplies the base invoice and the complete
 * RULES array. A label gives the rule id and path, then "warning" where that is the severity, and
 * for sums the computed amount before the stated one. Because all rules run in every case, the
 * data must satisfy the rules that are not the subject of the case.
 */
#include "core/validation/rules/xrechnung/extension/extension.hpp"

#include "core/invoice/invoice.hpp"
#include "core/validation/rules/en16931/labels.hpp"
#include "core/validation/rules/testing/mutations.hpp"
#include "core/validation/rules/testing/records.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::xrechnung::extension {
namespace {

using namespace invoice;
using extensions::SubInvoiceLine;
using extensions::ThirdPartyPayment;
using testing::amt;
using testing::labels;

// Carries VAT information by default, so that a case about sums does not also set off BR-DEX-03.
// Leaving out the children makes a leaf.
SubInvoiceLine sub(std::string_view net, std::vector<SubInvoiceLine> children = {}) {
    return SubInvoiceLine{
        .id = "s", .net_amount = amt(net), .vat = LineVat{.category = "S"}, .children = std::move(children)};
}
// Only the outer line loses its VAT information; children passed in keep whatever they were built
// with.
SubInvoiceLine sub_without_vat(std::string_view net, std::vector<SubInvoiceLine> children = {}) {
    SubInvoiceLine s = sub(net, std::move(children));
    s.vat.reset();
    return s;
}

// The sample invoice with three lines of 100.00.
Invoice extension_invoice() {
    Invoice inv = testing::sample_invoice();
    inv.lines.resize(3, inv.lines[0]);
    return inv;
}

// Each case starts from the unchanged base invoice, so changes do not carry over and the order of
// the cases does not matter.
void expect_findings(std::span<const testing::Mutation> cases) {
    testing::expect_mutations(extension_invoice(), RULES, cases);
}

// Holds a second, written-out copy of every record, so a change to an id, term list, severity or
// text has to be made in both places to pass.
TEST(ExtensionRules, RecordsAsCatalogued) {
    using enum Severity;
    // The alias of the same name in extension.cpp sits in an unnamed namespace and cannot be
    // reached from here.
    constexpr Basis artefact = Basis::artefact;
    // Listed in the same order as RULES, from BR-DEX-01 to BR-DEX-14.
    const testing::Record records[] = {
        {&BR_DEX_01, "BR-DEX-01", {125}, fatal, artefact,
         "Das Element \"Attached Document\" (BT-125) benutzt einen nicht zulässigen MIME-Code. Im Falle einer "
         "Extension ist zusätzlich 'application/xml' zulässig."},
        {&BR_DEX_02, "BR-DEX-02", {131}, warning, artefact,
         "Der Wert von \"Invoice line net amount\" (BT-131) einer INVOICE LINE (BG-25) oder einer SUB INVOICE "
         "LINE (BG-DEX-01) soll der Summe der Beträge ihrer Sub Invoice Lines entsprechen."},
        {&BR_DEX_03, "BR-DEX-03", {151}, fatal, artefact,
         "Eine Sub Invoice Line (BG-DEX-01) muss genau eine SUB INVOICE LINE VAT INFORMATION (BG-DEX-06) "
         "enthalten."},
        {&BR_DEX_04, "BR-DEX-04", {29, 46, 60}, fatal, artefact,
         "Any scheme identifier in cac:PartyIdentification MUST be coded using one of the ISO 6523 ICD list, "
         "extended by the DiGA codes."},
        {&BR_DEX_05, "BR-DEX-05", {30, 47, 61}, fatal, artefact,
         "Any scheme identifier in cac:PartyLegalEntity MUST be coded using one of the ISO 6523 ICD list, "
         "extended by the DiGA codes."},
        {&BR_DEX_06, "BR-DEX-06", {157}, fatal, artefact,
         "Any scheme identifier in cac:StandardItemIdentification MUST be coded using one of the ISO 6523 ICD "
         "list, extended by the DiGA codes."},
        {&BR_DEX_07, "BR-DEX-07", {34, 49}, fatal, artefact,
         "Any scheme identifier for an Endpoint Identifier MUST belong to the CEF EAS code list, extended by "
         "the DiGA codes."},
        {&BR_DEX_08, "BR-DEX-08", {71}, fatal, artefact,
         "Any scheme identifier for a Delivery location identifier MUST be coded using one of the ISO 6523 "
         "ICD list, extended by the DiGA codes."},
        {&BR_DEX_09, "BR-DEX-09", {115, 112, 113, 114}, fatal, artefact,
         "Amount due for payment (BT-115) = Invoice total amount with VAT (BT-112) - Paid amount (BT-113) + "
         "Rounding amount (BT-114) + Σ Third party payment amount (BT-DEX-002)."},
        {&BR_DEX_10, "BR-DEX-10", {}, fatal, artefact,
         "Das Element \"Third party payment type\" (BT-DEX-001) muss übermittelt werden, wenn die Gruppe "
         "THIRD PARTY PAYMENT (BG-DEX-09) übermittelt wird."},
        {&BR_DEX_11, "BR-DEX-11", {}, fatal, artefact,
         "Das Element \"Third party payment amount\" (BT-DEX-002) muss übermittelt werden, wenn die Gruppe "
         "THIRD PARTY PAYMENT (BG-DEX-09) übermittelt wird."},
        {&BR_DEX_12, "BR-DEX-12", {}, fatal, artefact,
         "Das Element \"Third party payment description\" (BT-DEX-003) muss übermittelt werden, wenn die "
         "Gruppe THIRD PARTY PAYMENT (BG-DEX-09) übermittelt wird."},
        {&BR_DEX_13, "BR-DEX-13", {}, fatal, artefact,
         "Die maximale Anzahl zulässiger Nachkommastellen für BT-DEX-002 ist 2."},
        {&BR_DEX_14, "BR-DEX-14", {}, fatal, artefact,
         "Die Währungsangabe von BT-DEX-002 muss BT-5 entsprechen."},
    };
    testing::expect_records(records, RULES);
}

// Covers BR-DEX-02 from a flat list down to three levels, and the way sub lines are matched to
// invoice lines.
TEST(ExtensionRules, SubLinesAddUpAtEveryDepth) {
    const testing::Mutation cases[] = {
        {"no sub lines", [](Invoice&) {}, {}},
        {"60.00 and 40.00",
         [](Invoice& i) {
             i.extensions.sub_invoice_lines = {{0, {sub("60.00"), sub("40.00")}}};
         },
         {}},
        {"60.00 and 39.99",
         [](Invoice& i) {
             // One hundredth short is enough for a finding, as the sums are compared without
             // tolerance.
             i.extensions.sub_invoice_lines = {{0, {sub("60.00"), sub("39.99")}}};
         },
         {"BR-DEX-02 BG-25[0]/BT-131 warning (99.99, 100.00)"}},
        {"negative sub lines count with their sign",
         [](Invoice& i) {
             // 120.00 - 20.00 = 100.00; summing absolute values would give 140.00 and a finding.
             i.extensions.sub_invoice_lines = {{1, {sub("120.00"), sub("-20.00")}}};
         },
         {}},
        {"depth 2 below line 2 does not add up",
         [](Invoice& i) {
             i.extensions.sub_invoice_lines = {{2, {sub("70.00", {sub("50.00"), sub("10.00")}), sub("30.00")}}};
         },
         {"BR-DEX-02 BG-25[2]/BT-131 warning (60.00, 70.00)"}},
        {"depth 3 below line 1, each parent before its descendants",
         [](Invoice& i) {
             // 90.00 + 11.00 = 101.00 misses the line's 100.00, 40.00 + 50.00 matches 90.00, and
             // 15.00 + 20.00 = 35.00 misses 40.00. The two findings come in that order because the
             // check goes from the top down.
             i.extensions.sub_invoice_lines = {
                 {1, {sub("90.00", {sub("40.00", {sub("15.00"), sub("20.00")}), sub("50.00")}), sub("11.00")}}};
         },
         {"BR-DEX-02 BG-25[1]/BT-131 warning (101.00, 100.00)",
          "BR-DEX-02 BG-25[1]/BT-131 warning (35.00, 40.00)"}},
        {"only the first pair of a line counts",
         [](Invoice& i) {
             i.extensions.sub_invoice_lines = {{0, {sub("100.00")}}, {0, {sub_without_vat("1.00", {sub("2.00")})}}};
         },
         {}},
        {"a pair naming no line is never visited",
         [](Invoice& i) {
             i.extensions.sub_invoice_lines = {{7, {sub_without_vat("1.00", {sub("2.00")})}}};
         },
         {}},
    };
    expect_findings(cases);
}

// The amounts add up at every level in these cases, which keeps BR-DEX-02 silent and leaves the
// VAT findings alone in the list.
TEST(ExtensionRules, EverySubLineCarriesVat) {
    const testing::Mutation cases[] = {
        {"depth 1",
         [](Invoice& i) {
             i.extensions.sub_invoice_lines = {{0, {sub_without_vat("100.00")}}};
         },
         {"BR-DEX-03 BG-25[0]/BT-151"}},
        {"depth 3 below line 1",
         [](Invoice& i) {
             // Both ancestors have VAT information, so the finding can only come from descending
             // to the third level.
             i.extensions.sub_invoice_lines = {{1, {sub("100.00", {sub("100.00", {sub_without_vat("100.00")})})}}};
         },
         {"BR-DEX-03 BG-25[1]/BT-151"}},
        {"a parent and its child both without",
         [](Invoice& i) {
             i.extensions.sub_invoice_lines = {{2, {sub_without_vat("100.00", {sub_without_vat("100.00")})}}};
         },
         {"BR-DEX-03 BG-25[2]/BT-151", "BR-DEX-03 BG-25[2]/BT-151"}},
    };
    expect_findings(cases);
}

// Covers BR-DEX-04 to BR-DEX-08, which share one scheme test but differ in the code list and in
// whether SEPA is allowed.
TEST(ExtensionRules, SchemesTakeTheDigaCodes) {
    const testing::Mutation cases[] = {
        {"seller identifier SEPA, ICD 0088, DiGA XR01",
         [](Invoice& i) {
             // One identifier for each way to be accepted: SEPA for a seller, a code from the ICD
             // list, and a DiGA code.
             i.seller.identifiers = {Identifier::schemed("DE98ZZZ09999999999", "SEPA"),
                                     Identifier::schemed("1", "0088"), Identifier::schemed("1", "XR01")};
         },
         {}},
        {"buyer identifier SEPA",
         [](Invoice& i) { i.buyer.identifiers = {Identifier::schemed("1", "SEPA")}; },
         {"BR-DEX-04 BG-7"}},
        {"payee identifier SEPA, legal registration XR03",
         [](Invoice& i) {
             i.payee = Payee{.name = "Factor",
                             .identifier = Identifier::schemed("1", "SEPA"),
                             .legal_registration = Identifier::schemed("1", "XR03")};
         },
         {}},
        {"payee identifier and legal registration unknown",
         [](Invoice& i) {
             // XR04 lies just past the three DiGA codes. SEPA would pass as the scheme of the
             // payee's identifier but is refused for the legal registration, so each field breaks
             // its own rule.
             i.payee = Payee{.identifier = Identifier::schemed("1", "XR04"),
                             .legal_registration = Identifier::schemed("1", "SEPA")};
         },
         {"BR-DEX-04 BG-10/BT-60", "BR-DEX-05 BG-10/BT-61"}},
        {"ICD code with a trailing space, in each list position",
         [](Invoice& i) {
             // The valid first entry shows that the loop goes on to the second, whose trailing
             // space spoils an otherwise listed code.
             i.seller.identifiers = {Identifier::schemed("1", "0088"), Identifier::schemed("2", "0088 ")};
             // DiGA codes are case-sensitive, so the lower-case form is refused.
             i.buyer.identifiers = {Identifier::schemed("1", "xr02")};
         },
         {"BR-DEX-04 BG-4", "BR-DEX-04 BG-7"}},
        {"identifiers without scheme are not looked at",
         [](Invoice& i) {
             // Sets one identifier without a scheme for each of the rules BR-DEX-04 to BR-DEX-08;
             // whatever the content is, none of them may report it.
             i.seller.identifiers = {Identifier{.content = "1"}};
             i.seller.legal_registration = Identifier{.content = "HRB 1"};
             i.lines[0].item.standard_identifier = Identifier{.content = "4000001000005"};
             i.seller.electronic_address = Identifier{.content = "a@b.example"};
             i.delivery = Delivery{.location = Identifier{.content = "L1"}};
         },
         {}},
        {"legal registrations",
         [](Invoice& i) {
             // Seller and buyer differ on purpose: "0002 " fails on its trailing space while XR02
             // passes, so a single finding at BG-4 is expected.
             i.seller.legal_registration = Identifier::schemed("HRB 1", "0002 ");
             i.buyer.legal_registration = Identifier::schemed("1", "XR02");
         },
         {"BR-DEX-05 BG-4"}},
        {"standard identifiers of lines 0 and 2",
         [](Invoice& i) {
             i.lines[0].item.standard_identifier = Identifier::schemed("1", "GTIN");
             // A listed code between two refused ones, so the expected indexes 0 and 2 show that
             // findings keep the position of their line.
             i.lines[1].item.standard_identifier = Identifier::schemed("4000001000005", "0160");
             i.lines[2].item.standard_identifier = Identifier::schemed("1", "");
         },
         {"BR-DEX-06 BG-25[0]/BT-157", "BR-DEX-06 BG-25[2]/BT-157"}},
        {"electronic addresses AN and withdrawn 9958",
         [](Invoice& i) {
             // AN is in the EAS list and 9958 is not, so only the buyer's address is reported.
             i.seller.electronic_address = Identifier::schemed("1", "AN");
             i.buyer.electronic_address = Identifier::schemed("1", "9958");
         },
         {"BR-DEX-07 BG-7"}},
        {"electronic addresses XR02 and SEPA",
         [](Invoice& i) {
             // SEPA is refused even for the seller here, because the exception in BR-DEX-04 covers
             // identifiers and not electronic addresses.
             i.seller.electronic_address = Identifier::schemed("1", "SEPA");
             i.buyer.electronic_address = Identifier::schemed("1", "XR02");
         },
         {"BR-DEX-07 BG-4"}},
        {"delivery location",
         [](Invoice& i) { i.delivery = Delivery{.location = Identifier::schemed("1", "GLN")}; },
         {"BR-DEX-08 BG-13[0]/BT-71"}},
        {"delivery location XR01",
         [](Invoice& i) { i.delivery = Delivery{.location = Identifier::schemed("1", "XR01")}; },
         {}},
    };
    expect_findings(cases);
}

// Covers BR-DEX-09. Cases that leave the totals alone start from 119.00 gross and 119.00 due.
TEST(ExtensionRules, AmountDueCountsThirdPartyPayments) {
    const testing::Mutation cases[] = {
        {"119.00 - 19.00 + 10.00 = 110.00",
         [](Invoice& i) {
             i.totals.paid = amt("19.00");
             i.extensions.third_party_payments = {
                 ThirdPartyPayment{.payment_type = "Zuzahlung", .amount = amt("10.00"), .description = "Eigenanteil"}};
             i.totals.due = amt("110.00");
         },
         {}},
        {"the same, stated 100.00",
         [](Invoice& i) {
             // 100.00 is what would be due if the third party payment were left out, 119.00 -
             // 19.00, so the finding proves that the 10.00 is counted.
             i.totals.paid = amt("19.00");
             i.extensions.third_party_payments = {
                 ThirdPartyPayment{.payment_type = "Zuzahlung", .amount = amt("10.00"), .description = "Eigenanteil"}};
             i.totals.due = amt("100.00");
         },
         {"BR-DEX-09 BT-115 (110.00, 100.00)"}},
        {"a payment without amount adds nothing",
         [](Invoice& i) {
             // Without an amount the sum stays at 119.00 and matches the amount due, so BR-DEX-09
             // is silent and only BR-DEX-11 reports the gap.
             i.extensions.third_party_payments = {ThirdPartyPayment{.payment_type = "x", .description = "y"}};
         },
         {"BR-DEX-11 BG-22"}},
        {"rounding, paid and two payments, one negative",
         [](Invoice& i) {
             // 119.00 - 0.01 + 5.50 - 2.00 = 122.49, less 100.00 paid gives 22.49. Rounding and
             // payments both enter with their sign.
             i.totals.rounding = amt("-0.01");
             i.totals.paid = amt("100.00");
             i.extensions.third_party_payments = {
                 ThirdPartyPayment{.payment_type = "a", .amount = amt("5.50"), .description = "a"},
                 ThirdPartyPayment{.payment_type = "b", .amount = amt("-2.00"), .description = "b"}};
             i.totals.due = amt("22.49");
         },
         {}},
        {"no tolerance",
         [](Invoice& i) { i.totals.due = amt("119.01"); },
         {"BR-DEX-09 BT-115 (119.00, 119.01)"}},
        {"the largest amounts still add exactly",
         [](Invoice& i) {
             // The integers count hundredths. Taking off the negative INT64_MIN adds
             // 92233720368547758.08 to 92233720368547758.07, about twice what 64 signed bits can
             // hold, so the result must be computed in the wider decimal type.
             i.totals.gross_total = amount::InvoiceAmount{INT64_MAX};
             i.totals.paid = amount::InvoiceAmount{INT64_MIN};
             i.totals.due = amount::InvoiceAmount{INT64_MAX};
         },
         {"BR-DEX-09 BT-115 (184467440737095516.15, 92233720368547758.07)"}},
    };
    expect_findings(cases);
}

TEST(ExtensionRules, ThirdPartyPaymentsAreComplete) {
    const testing::Mutation cases[] = {
        {"two without type, one without description",
         [](Invoice& i) {
             // The first payment lacks its type, the second its type and description. Findings are
             // grouped by rule and not by payment, so both BR-DEX-10 labels come before BR-DEX-12.
             // Amounts of 0.00 satisfy BR-DEX-11 and leave the amount due unchanged.
             i.extensions.third_party_payments = {ThirdPartyPayment{.amount = amt("0.00"), .description = "a"},
                                                  ThirdPartyPayment{.amount = amt("0.00")}};
         },
         {"BR-DEX-10 BG-22", "BR-DEX-10 BG-22", "BR-DEX-12 BG-22"}},
        {"empty texts are present",
         [](Invoice& i) {
             i.extensions.third_party_payments = {
                 ThirdPartyPayment{.payment_type = "", .amount = amt("0.00"), .description = ""}};
         },
         {}},
    };
    expect_findings(cases);
}

// Loops over MIME codes itself instead of using a mutation table, since the cases differ in one
// string and expect either one fixed label or none.
TEST(ExtensionRules, AttachmentMimeCodes) {
    struct Case {
        std::string mime;
        bool reported;
    };
    // Only application/xml owes its place to the extension; the other accepted codes come from the
    // general MIME list. The refused ones include a known code in different case and the text/
    // form of XML.
    const Case cases[] = {
        {"application/xml", false},
        {"application/pdf", false},
        {"text/csv", false},
        {"image/png", false},
        {"image/jpeg", false},
        {"application/vnd.oasis.opendocument.spreadsheet", false},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", false},
        {"image/gif", true},
        {"Application/PDF", true},
        {"text/xml", true},
    };
    for (const auto& c : cases) {
        // Adds the MIME code to a failure message, which would otherwise not tell the loop's
        // passes apart.
        SCOPED_TRACE(c.mime);
        Invoice inv = extension_invoice();
        // The first document has no attachment and must be skipped without shifting the count, so
        // a refused code is expected at index 1.
        inv.attachments = {SupportingDocument{.reference = "R1"},
                           SupportingDocument{.reference = "R2", .attachment = *Attachment::make({}, c.mime, "a")}};
        // Compares the complete list of labels, so a finding from another rule would fail the case
        // as well.
        EXPECT_EQ(labels(inv, RULES),
                  c.reported ? std::vector<std::string>{"BR-DEX-01 BG-24[1]/BT-125"} : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace belvarn::validation::rules::xrechnung::extension
