/*
 * Runs the EN16931_RULES list over small changes to one sample invoice and compares the findings,
 * rendered as text by labels(), with the expected lines. A row holds a change and its expected
 * findings, and run_table() gives it a new sample, so rows do not affect each other. The document
 * rules build on one another's totals: a change to one amount has to carry through to the
 * dependent totals, or further rules report as well. The expected amounts rest on the sample's own
 * figures, 100.00 net, 19.00 VAT at 19 percent and 119.00 gross, so changing the sample means
 * recalculating the rows.
 */
#include "core/validation/rules/en16931/en16931.hpp"

#include "core/invoice/invoice.hpp"
#include "core/validation/rules/en16931/labels.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace belvarn::validation::rules {
namespace {

using namespace testing;
using invoice::Invoice;
using ::testing::ElementsAreArray;

// One table case. The change edits a new sample in place, and findings lists everything expected
// afterwards, so an empty list asserts that no rule in the list reports.
struct Row {
    const char* name;
    std::function<void(Invoice&)> change;
    std::vector<std::string> findings;  // in report order
};

// EXPECT_THAT does not stop the test, so later rows still run after a mismatch, and the trace puts
// the row's name into the failure message.
void run_table(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Invoice inv = sample_invoice();
        row.change(inv);
        // Both count and order have to match, so an unexpected extra finding fails the row just
        // like a missing one. The order is not that of EN16931_RULES: without lines, BR-CO-10 at
        // BG-22 comes before BR-16 at BG-25, although BR-16 stands earlier in the list.
        EXPECT_THAT(labels(inv, EN16931_RULES), ElementsAreArray(row.findings));
    }
}

// A VAT breakdown group with its document totals kept consistent.
void set_group(Invoice& inv, std::optional<numeric::Decimal> rate, std::string_view tax) {
    // A missing rate stays missing instead of turning into zero, because BR-48 reports only the
    // missing one.
    inv.vat_breakdown[0].rate = rate ? std::optional(numeric::Percentage{*rate}) : std::nullopt;
    inv.vat_breakdown[0].tax_amount = amt(tax);
    inv.totals.vat_total = amt(tax);
    // Gross is taken from the taxable total already in the invoice, not from the group's taxable
    // amount. With the sample and a tax of 19.99 that is 10000 + 1999 = 11999 minor units. A row
    // that changes the taxable total has to do so before calling this.
    const auto gross = amount::InvoiceAmount{inv.totals.taxable_total.minor_units + amt(tax).minor_units};
    inv.totals.gross_total = gross;
    // Holds only while nothing is paid or rounded; BR-CO-16 would report otherwise.
    inv.totals.due = gross;
}

// Copies the sample's first line and replaces the net amount alone, so id and price repeat. These
// rules accept that, as the row with two lines adding up shows.
invoice::InvoiceLine line_of(std::string_view net) {
    invoice::InvoiceLine line = sample_invoice().lines[0];
    line.net_amount = amt(net);
    return line;
}

// The baseline for the tables: if the unchanged sample gave a finding, it would turn up in the
// other rows too.
TEST(En16931Rules, TheSampleInvoiceGivesNoFinding) {
    EXPECT_THAT(labels(sample_invoice(), EN16931_RULES), ::testing::IsEmpty());
}

// Pins the full list of rule ids in order, then spot-checks fields of single records, so adding,
// removing or moving a rule has to be matched here.
TEST(En16931Rules, RecordsKeepTheirOrderAndIdentity) {
    std::vector<std::string_view> ids;
    for (const Rule* r : EN16931_RULES) ids.push_back(r->id);
    EXPECT_THAT(ids, ElementsAreArray<std::string_view>(
                         {"BR-01",    "BR-02",    "BR-03",    "BR-04",    "BR-05",    "BR-06",    "BR-07",
                          "BR-09",    "BR-11",    "BR-16",    "BR-21",    "BR-23",    "BR-25",    "BR-27",
                          "BR-28",    "BR-29",    "BR-30",    "BR-47",    "BR-48",    "BR-CL-01", "BR-CL-04",
                          "BR-CL-17", "BR-CL-18", "BR-CL-23", "BR-CO-04", "BR-CO-10", "BR-CO-11", "BR-CO-12",
                          "BR-CO-13", "BR-CO-14", "BR-CO-15", "BR-CO-16", "BR-CO-17", "BR-CO-18", "BR-CO-19",
                          "BR-CO-25", "EN-CURRENCY-01", "EN-EXT-01", "EN-EXT-02"}));
    EXPECT_EQ(BR_CO_25.basis, Basis::standard);
    EXPECT_EQ(BR_CL_23.basis, Basis::artefact);
    EXPECT_EQ(EN_EXT_01.severity, Severity::warning);
    EXPECT_EQ(EN_EXT_02.basis, Basis::own);
    // The order of the terms counts too: the amount due comes first, then the amounts it is worked
    // out from.
    EXPECT_THAT(BR_CO_16.terms, ElementsAreArray({bt::BtId{115}, bt::BtId{112}, bt::BtId{113}, bt::BtId{114}}));
    EXPECT_TRUE(BR_16.terms.empty());
    EXPECT_EQ(BR_CL_17.text, BR_CL_18.text);
    // Bytes, not characters: the text has 216 characters, and its dash takes three bytes in UTF-8.
    EXPECT_EQ(br_co_25_hint.size(), 218U);
}

// Two kinds of absence are told apart. For the invoice number only a missing value counts as
// absent and a single space passes, while type code and country count as absent when they hold
// nothing but white space. Dropping all lines or all VAT groups also breaks a sum, since the sum
// of nothing is 0.00 against the stated 100.00 or 19.00. Currency codes are compared
// case-sensitively, so XXX and xxx lead to different rules.
TEST(En16931Rules, PresenceAndHeader) {
    run_table({
        {"no specification identifier", [](Invoice& i) { i.specification_id.reset(); }, {"BR-01 BT-24"}},
        {"empty specification identifier", [](Invoice& i) { i.specification_id = ""; }, {"BR-01 BT-24"}},
        {"blank but not empty number passes", [](Invoice& i) { i.number = " "; }, {}},
        {"no number", [](Invoice& i) { i.number.reset(); }, {"BR-02 BT-1"}},
        {"no issue date", [](Invoice& i) { i.issue_date.reset(); }, {"BR-03 BT-2"}},
        {"blank type code: BR-04 alone", [](Invoice& i) { i.type_code = " \t"; }, {"BR-04 BT-3"}},
        {"no currency", [](Invoice& i) { i.currency.reset(); }, {"BR-05 BT-5"}},
        {"empty seller name", [](Invoice& i) { i.seller.name = ""; }, {"BR-06 BG-4/BT-27"}},
        {"no buyer name", [](Invoice& i) { i.buyer.name.reset(); }, {"BR-07 BG-7/BT-44"}},
        {"no seller country", [](Invoice& i) { i.seller.address.country.reset(); }, {"BR-09 BG-4/BT-40"}},
        {"blank buyer country", [](Invoice& i) { i.buyer.address.country = "  "; }, {"BR-11 BG-7/BT-55"}},
        {"no lines",
         [](Invoice& i) { i.lines.clear(); },
         {"BR-CO-10 BG-22/BT-106 (0.00, 100.00)", "BR-16 BG-25"}},
        {"no VAT breakdown",
         [](Invoice& i) { i.vat_breakdown.clear(); },
         {"BR-CO-14 BG-22/BT-110 (0.00, 19.00)", "BR-CO-18 BG-23"}},
        {"invoicing period without dates: BR-CO-19 only",
         [](Invoice& i) { i.invoicing_period = invoice::Period{}; },
         {"BR-CO-19 BT-73"}},
        {"invoicing period ending before it starts",
         [](Invoice& i) { i.invoicing_period = invoice::Period{day("2024-01-31"), day("2024-01-01")}; },
         {"BR-29 BT-74"}},
        {"one-day invoicing period",
         [](Invoice& i) { i.invoicing_period = invoice::Period{day("2024-01-31"), day("2024-01-31")}; },
         {}},
        {"invoicing period with only an end",
         [](Invoice& i) { i.invoicing_period = invoice::Period{.end = day("2024-01-31")}; },
         {}},
        {"currency XXX: EN-CURRENCY-01, not BR-CL-04", [](Invoice& i) { i.currency = "XXX"; },
         {"EN-CURRENCY-01 BT-5"}},
        {"currency xxx: BR-CL-04, not EN-CURRENCY-01", [](Invoice& i) { i.currency = "xxx"; }, {"BR-CL-04 BT-5"}},
    });
}

// BR-CO-25 needs all its conditions at once: an invoice rather than a credit note, an amount due,
// no due date and no payment terms. The rows lift one condition at a time and expect silence.
TEST(En16931Rules, PaymentDueDateOrTerms) {
    // Built from the hint constant, so the rows check that the hint is attached but not its
    // wording, which the comparison after the table pins.
    const std::string finding = "BR-CO-25 BT-9 [" + std::string(br_co_25_hint) + "]";
    run_table({
        {"neither due date nor terms",
         [](Invoice& i) {
             i.due_date.reset();
             i.payment_terms.reset();
         },
         {finding}},
        {"empty terms count as none",
         [](Invoice& i) {
             i.due_date.reset();
             // Set but empty, unlike the reset in the row before; both have to give the same
             // finding.
             i.payment_terms = "";
         },
         {finding}},
        {"terms alone suffice", [](Invoice& i) { i.due_date.reset(); }, {}},
        {"a credit note never reports",
         [](Invoice& i) {
             i.kind = invoice::DocumentKind::CreditNote;
             // The type code has to change along with the kind, or BR-CL-01 would report 380 on a
             // credit note.
             i.type_code = "381";
             i.due_date.reset();
             i.payment_terms.reset();
         },
         {}},
        {"nothing due",
         [](Invoice& i) {
             i.due_date.reset();
             i.payment_terms.reset();
             // Paid and due move together, 119.00 - 119.00 = 0.00, which keeps BR-CO-16 quiet.
             i.totals.paid = amt("119.00");
             i.totals.due = amt("0.00");
         },
         {}},
    });
    EXPECT_EQ(br_co_25_hint,
              "set BT-9 with `InvoiceBuilder::due_date`, or state BT-20 as free text with "
              "`InvoiceBuilder::payment_terms(\"Zahlbar innerhalb 14 Tagen ohne Abzug\")` — either one satisfies "
              "this, and neither is computed from the amount");
}

// A blank code triggers only the rule that demands a value, while a non-blank but unlisted, padded
// or wrongly cased one triggers only the code list rule. The indexes in the paths count from zero.
// The exemption from BR-48 belongs to the exact category O, so a lower-case o is reported twice,
// for its code and for its missing rate. The added groups carry no tax, so the VAT sum stays at
// 19.00.
TEST(En16931Rules, LinesAndBreakdown) {
    run_table({
        {"blank line id", [](Invoice& i) { i.lines[0].id = " "; }, {"BR-21 BG-25[0]/BT-126"}},
        {"blank unit code: BR-23 alone", [](Invoice& i) { i.lines[0].unit_code = ""; }, {"BR-23 BG-25[0]/BT-130"}},
        {"empty item name", [](Invoice& i) { i.lines[0].item.name = ""; }, {"BR-25 BG-25[0]/BT-153"}},
        {"negative net price",
         [](Invoice& i) { i.lines[0].price.net_price.value = dec("-0.01"); },
         {"BR-27 BG-25[0]/BT-146"}},
        {"negative zero net price passes", [](Invoice& i) { i.lines[0].price.net_price.value = dec("-0.00"); }, {}},
        {"negative gross price",
         [](Invoice& i) { i.lines[0].price.gross_price = amount::UnitPriceAmount{dec("-1")}; },
         {"BR-28 BG-25[0]/BT-148"}},
        {"second line period ending before it starts",
         [](Invoice& i) {
             // A net amount of 0.00 leaves the line sum at 100.00, so that only the period is
             // reported.
             i.lines.push_back(line_of("0.00"));
             i.lines[1].period = invoice::Period{day("2024-02-01"), day("2024-01-31")};
         },
         {"BR-30 BG-25[1]/BT-135"}},
        {"blank line category: BR-CO-04 alone", [](Invoice& i) { i.lines[0].vat.category = " "; },
         {"BR-CO-04 BG-25[0]/BT-151"}},
        {"lower-case line category", [](Invoice& i) { i.lines[0].vat.category = "s"; },
         {"BR-CL-18 BG-25[0]/BT-151"}},
        {"blank group category: BR-47 alone", [](Invoice& i) { i.vat_breakdown[0].category = ""; },
         {"BR-47 BG-23[0]/BT-118"}},
        {"O group without rate passes",
         [](Invoice& i) { i.vat_breakdown.push_back(invoice::VatBreakdown{.category = "O"}); },
         {}},
        {"o group without rate is not exempt",
         [](Invoice& i) { i.vat_breakdown.push_back(invoice::VatBreakdown{.category = "o"}); },
         {"BR-CL-17 BG-23[1]/BT-118", "BR-48 BG-23[1]/BT-119"}},
        {"unit code in lower case, with advice",
         [](Invoice& i) { i.lines[0].unit_code = "c62"; },
         {"BR-CL-23 BG-25[0]/BT-130 [did you mean \"C62\"? Code lists are case-sensitive]"}},
        {"unknown unit code, no advice", [](Invoice& i) { i.lines[0].unit_code = "XYZ1"; },
         {"BR-CL-23 BG-25[0]/BT-130"}},
        {"invoice type code on a credit note",
         [](Invoice& i) { i.kind = invoice::DocumentKind::CreditNote; },
         {"BR-CL-01 BT-3"}},
        {"padded type code: BR-CL-01, not BR-04", [](Invoice& i) { i.type_code = " 380"; }, {"BR-CL-01 BT-3"}},
    });
}

// In the details the first amount is the one calculated and the second the one stated. Each step
// starts from the stated total of the step before, so an error shows where it occurs and perhaps
// in the next step, but does not run through the whole chain.
TEST(En16931Rules, DocumentSums) {
    run_table({
        {"two lines adding up",
         [](Invoice& i) {
             i.lines[0].net_amount = amt("40.00");
             i.lines.push_back(line_of("60.00"));
         },
         {}},
        {"lines short of the line total",
         [](Invoice& i) {
             i.lines[0].net_amount = amt("40.00");
             i.lines.push_back(line_of("60.00"));
             // BR-CO-10 compares 40.00 + 60.00 with this total, and BR-CO-13 then expects it as
             // the taxable total, which is still 100.00.
             i.totals.line_total = amt("100.01");
         },
         {"BR-CO-10 BG-22/BT-106 (100.00, 100.01)", "BR-CO-13 BG-22/BT-109 (100.01, 100.00)"}},
        {"BR-CO-13 reads the line total, not the lines",
         [](Invoice& i) {
             // All later totals follow the raised line total, 100.01 + 19.00 = 119.01, so the
             // mismatch with the lines is the only one left.
             i.totals.line_total = amt("100.01");
             i.totals.taxable_total = amt("100.01");
             i.totals.gross_total = amt("119.01");
             i.totals.due = amt("119.01");
         },
         {"BR-CO-10 BG-22/BT-106 (100.00, 100.01)"}},
        {"an allowance of zero without its total",
         [](Invoice& i) {
             // The entry itself calls for a stated total, even when it adds nothing. BR-CO-13
             // takes the absent total as zero and stays quiet.
             i.allowances.push_back({.amount = amt("0.00"), .vat = {"S", numeric::Percentage{dec("19")}}});
         },
         {"BR-CO-11 BG-22/BT-107 (0.00, absent)"}},
        {"allowances against a wrong total",
         [](Invoice& i) {
             i.allowances.push_back({.amount = amt("7.50")});
             i.allowances.push_back({.amount = amt("2.50")});
             // The entries add up to 10.00, but BR-CO-13 works with the stated 5.00 and so expects
             // 95.00, not 90.00.
             i.totals.allowance_total = amt("5.00");
         },
         {"BR-CO-11 BG-22/BT-107 (10.00, 5.00)", "BR-CO-13 BG-22/BT-109 (95.00, 100.00)"}},
        {"a charge without its total",
         [](Invoice& i) { i.charges.push_back({.amount = amt("5.00")}); },
         {"BR-CO-12 BG-22/BT-108 (5.00, absent)"}},
        {"a charge total against no charge",
         [](Invoice& i) { i.totals.charge_total = amt("5.00"); },
         {"BR-CO-12 BG-22/BT-108 (0.00, 5.00)", "BR-CO-13 BG-22/BT-109 (105.00, 100.00)"}},
        {"allowance and charge consistent throughout",
         [](Invoice& i) {
             i.allowances.push_back({.amount = amt("10.00")});
             i.charges.push_back({.amount = amt("5.50")});
             i.totals.allowance_total = amt("10.00");
             i.totals.charge_total = amt("5.50");
             // 100.00 - 10.00 + 5.50 = 95.50, and with 19.00 VAT the gross is 114.50. The group's
             // taxable amount stays at 100.00, which none of these rules holds against the taxable
             // total.
             i.totals.taxable_total = amt("95.50");
             i.totals.gross_total = amt("114.50");
             i.totals.due = amt("114.50");
         },
         {}},
        {"VAT total differs from the groups",
         [](Invoice& i) { i.totals.vat_total = amt("19.01"); },
         {"BR-CO-14 BG-22/BT-110 (19.00, 19.01)", "BR-CO-15 BG-22/BT-112 (119.01, 119.00)"}},
        {"no VAT total against tax in the groups",
         [](Invoice& i) { i.totals.vat_total.reset(); },
         {"BR-CO-14 BG-22/BT-110 (19.00, absent)", "BR-CO-15 BG-22/BT-112 (100.00, 119.00)"}},
        {"no VAT total and groups without tax",
         [](Invoice& i) {
             set_group(i, dec("0"), "0.00");
             // Has to follow set_group(), which sets the VAT total.
             i.totals.vat_total.reset();
         },
         {}},
        {"paid amount not deducted",
         [](Invoice& i) { i.totals.paid = amt("19.00"); },
         {"BR-CO-16 BG-22/BT-115 (100.00, 119.00)"}},
        {"paid and rounding deducted",
         [](Invoice& i) {
             i.totals.paid = amt("100.00");
             i.totals.rounding = amt("-0.01");
             // 119.00 - 100.00 - 0.01 = 18.99: the paid amount is subtracted and the rounding
             // amount added with its sign.
             i.totals.due = amt("18.99");
         },
         {}},
        {"negative amounts",
         [](Invoice& i) { i.totals.due = amt("-119.00"); },
         {"BR-CO-16 BG-22/BT-115 (119.00, -119.00)"}},
    });
}

// The tax may differ from the calculated amount by less than one full unit, with signs ignored:
// 19.99 against 19 passes, 20.00 does not. A rate that is missing or rounds to zero is treated
// differently, as the tax itself then has to round to zero. Halves go upwards, so 0.50 becomes 1
// and reports, while -0.50 becomes 0 and passes.
TEST(En16931Rules, GroupTaxAmount) {
    run_table({
        {"within the tolerance", [](Invoice& i) { set_group(i, dec("19"), "19.99"); }, {}},
        {"a full unit off", [](Invoice& i) { set_group(i, dec("19"), "20.00"); },
         {"BR-CO-17 BG-23[0]/BT-117 (19, 20.00)"}},
        {"sign ignored", [](Invoice& i) { set_group(i, dec("19"), "-19.00"); }, {}},
        {"rounded to cents",
         [](Invoice& i) {
             // 10.05 at 7 percent is 0.7035, rounded to 0.70, which makes 1.70 exactly one unit
             // off. Without the rounding the gap would be 0.9965 and pass.
             i.vat_breakdown[0].taxable_amount = amt("10.05");
             set_group(i, dec("7"), "1.70");
         },
         {"BR-CO-17 BG-23[0]/BT-117 (0.7, 1.70)"}},
        {"no rate and tax",
         [](Invoice& i) { set_group(i, std::nullopt, "0.50"); },
         {"BR-CO-17 BG-23[0]/BT-117 (0, 0.50)", "BR-48 BG-23[0]/BT-119"}},
        {"rate 0.4 counts as zero", [](Invoice& i) { set_group(i, dec("0.4"), "0.49"); }, {}},
        {"zero rate, tax just below a half", [](Invoice& i) { set_group(i, dec("0"), "-0.50"); }, {}},
        {"more places than a decimal holds, the next group still checked",
         [](Invoice& i) {
             i.vat_breakdown[0].taxable_amount = amt("100.01");
             // The rate has 28 decimal places; two more from the amount and two from the
             // percentage make 32.
             i.vat_breakdown[0].rate = numeric::Percentage{dec("1.2345678901234567890123456789")};
             // Its tax of 1.00 at rate zero has to be reported too, which shows that the
             // uncheckable group before it does not end the loop.
             i.vat_breakdown.push_back(invoice::VatBreakdown{.taxable_amount = amt("0.00"),
                                                             .tax_amount = amt("1.00"),
                                                             .category = "Z",
                                                             .rate = numeric::Percentage{dec("0")}});
             i.totals.vat_total = amt("20.00");
             i.totals.gross_total = amt("120.00");
             i.totals.due = amt("120.00");
         },
         {"BR-CO-17 BG-23[0]/BT-117 [The expected amount needs more than the 28 decimal places a decimal holds, so it "
          "cannot be checked exactly.]",
          "BR-CO-17 BG-23[1]/BT-117 (0, 1.00)"}},
        {"beyond the decimal range",
         [](Invoice& i) {
             // The product is about 7.3e43 after dividing by 100. The group's tax stays at 19.00,
             // so the document sums still agree.
             i.vat_breakdown[0].taxable_amount = amt("92233720368547758.07");
             i.vat_breakdown[0].rate = numeric::Percentage{dec("79228162514264337593543950335")};
         },
         {"BR-CO-17 BG-23[0]/BT-117 [The expected amount exceeds the range of a decimal, so it cannot be checked.]"}},
    });
}

// EN-EXT-01 is a single warning for the invoice, however many of the lists are filled, while
// EN-EXT-02 reports each wrong line index.
TEST(En16931Rules, Extensions) {
    run_table({
        {"two populated lists report once",
         [](Invoice& i) {
             i.extensions.advance_payments.push_back({});
             i.extensions.third_party_payments.push_back({});
         },
         {"EN-EXT-01 BT-113 warning"}},
        {"sub lines under a line past the end",
         [](Invoice& i) {
             i.lines[0].net_amount = amt("50.00");
             i.lines.push_back(line_of("25.00"));
             i.lines.push_back(line_of("25.00"));
             // With three lines the valid indexes are 0 to 2, so 3 is the first one past the end.
             // The entry for 7 holds no sub lines and is passed over, 2 is the last valid index,
             // and 4 is reported after 3, in the order of entry.
             i.extensions.sub_invoice_lines.push_back({3, {extensions::SubInvoiceLine{}}});
             i.extensions.sub_invoice_lines.push_back({7, {}});
             i.extensions.sub_invoice_lines.push_back({2, {extensions::SubInvoiceLine{}}});
             i.extensions.sub_invoice_lines.push_back({4, {extensions::SubInvoiceLine{}}});
         },
         {"EN-EXT-02 BG-25 (an index below 3, 3)", "EN-EXT-02 BG-25 (an index below 3, 4)",
          "EN-EXT-01 BT-113 warning"}},
    });
}

}  // namespace
}  // namespace belvarn::validation::rules
