/*
 * Runs the VAT category rules in ALL over sample invoices and compares the labels of the findings,
 * order included, with an expected list. Invoices start from sample_invoice() and are altered by a
 * helper or a lambda, so a row shows the difference that causes its findings. Most cases go
 * through run_table, which builds the invoice, runs the rules and matches the labels; other tests
 * look at the records or at used_in_content directly. Where a label ends in two values, the
 * expected one comes first and the stated one second, as in (50.00, 60.00).
 */
#include "core/validation/rules/category/category.hpp"

#include "core/invoice/invoice.hpp"
#include "core/validation/rules/en16931/labels.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace belvarn::validation::rules::category {
namespace {

using namespace rules::testing;
using invoice::DocumentAllowanceCharge;
using invoice::Invoice;
using invoice::LineVat;
using invoice::VatBreakdown;
using numeric::Percentage;
using ::testing::ElementsAreArray;

// One case of a table. The invoice is kept as a function rather than a value, so it is built when
// the row runs and no row can see the changes of another.
struct Row {
    const char* name;
    std::function<Invoice()> build;
    std::vector<std::string> findings;  // in report order
};

// The trace adds the row's name to a failure message, and EXPECT rather than ASSERT lets the later
// rows run after a mismatch. An empty findings list demands that no rule reports anything.
void run_table(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THAT(labels(row.build(), ALL), ElementsAreArray(row.findings));
    }
}

// The text fixes the scale as well as the value, so "19", "19.0" and "19.00" can be used to show
// that rates are compared by value.
Percentage pct(std::string_view text) { return Percentage{dec(text)}; }

// The sample changed by one step.
Row changed(const char* name, std::function<void(Invoice&)> change, std::vector<std::string> findings) {
    // The change is captured by copy because the lambda lives on inside the Row after this
    // function has returned; a reference to the parameter would dangle.
    return Row{name,
               [change] {
                   Invoice inv = sample_invoice();
                   change(inv);
                   return inv;
               },
               std::move(findings)};
}

// Two S lines at 19 % and 7 % with their two groups.
Invoice two_rates() {
    // The second line is a copy of the first with its own id, amount and rate. 50.00 at 7 % gives
    // the 3.50 of its group. The document totals are not adjusted, so use this only with rules
    // that do not compare them.
    Invoice inv = sample_invoice();
    invoice::InvoiceLine line = inv.lines[0];
    line.id = "2";
    line.net_amount = amt("50.00");
    line.vat.rate = pct("7");
    inv.lines.push_back(line);
    // Lines and groups write the same rate with different scales, "7" against "7.00", and must
    // still find each other.
    inv.vat_breakdown[0].rate = pct("19.00");
    inv.vat_breakdown.push_back(
        VatBreakdown{.taxable_amount = amt("50.00"), .tax_amount = amt("3.50"), .category = "S", .rate = pct("7.00")});
    return inv;
}

// One line and one group in the category at rate 0, with an exemption reason.
Invoice zero_rated(std::string_view code) {
    // Replaces the VAT data of the line and the group as a whole, so nothing of the S rate
    // remains. The reason text is set whatever the code is; the Z rows clear it again because a Z
    // group is expected to have none.
    Invoice inv = sample_invoice();
    inv.lines[0].vat = LineVat{.category = std::string(code), .rate = pct("0")};
    inv.vat_breakdown[0] = VatBreakdown{.taxable_amount = amt("100.00"),
                                        .tax_amount = amt("0.00"),
                                        .category = std::string(code),
                                        .rate = pct("0"),
                                        .exemption_reason = "exempt"};
    return inv;
}

// Not subject to VAT: no rates, the seller with a tax registration only.
Invoice not_subject() {
    // The seller's VAT identifier has to go because BR-O-02 objects to VAT identifiers on an
    // invoice with O lines. The rates are left unset rather than zero, since for O even a rate of
    // 0 is a finding.
    Invoice inv = sample_invoice();
    inv.seller.vat_identifier.reset();
    inv.seller.tax_registration = "12/345/67890";
    inv.lines[0].vat = LineVat{.category = "O"};
    inv.vat_breakdown[0] = VatBreakdown{
        .taxable_amount = amt("100.00"), .tax_amount = amt("0.00"), .category = "O", .exemption_reason = "not subject"};
    return inv;
}

// The sample with a K allowance and its group; the buyer has no VAT identifier.
Invoice intra_community_allowance() {
    // The group's amount is negative because allowances subtract and there is no K line to offset
    // them: 0 - 10.00 = -10.00. The reason is given as a code without text, which is enough for
    // the K group.
    Invoice inv = sample_invoice();
    inv.allowances.push_back({.amount = amt("10.00"), .vat = {"K", pct("0")}});
    inv.vat_breakdown.push_back(VatBreakdown{
        .taxable_amount = amt("-10.00"), .category = "K", .rate = pct("0"), .exemption_reason_code = "VATEX-EU-IC"});
    return inv;
}

// The baseline for the rows built with changed: if the plain sample gave a finding, their expected
// lists would be wrong as well.
TEST(CategoryRules, TheSampleInvoiceGivesNoFinding) {
    EXPECT_THAT(labels(sample_invoice(), ALL), ::testing::IsEmpty());
}

// Pins positions in ALL, so inserting, removing or moving a record shows up here even when the
// rules themselves still work.
TEST(CategoryRules, RecordsKeepTheirOrderAndIdentity) {
    // ASSERT stops the test on a wrong size, before the fixed indexes below could read past the
    // end.
    ASSERT_EQ(ALL.size(), 96U);
    EXPECT_EQ(ALL[0]->id, "BR-S-01");
    EXPECT_EQ(ALL[35]->id, "BR-AE-06");
    EXPECT_EQ(ALL[49]->id, "BR-IC-10");
    EXPECT_EQ(ALL[89]->id, "BR-IP-10");
    EXPECT_EQ(ALL[90]->id, "BR-B-01");
    EXPECT_EQ(ALL[95]->id, "BR-O-14");
    EXPECT_EQ(ae::R05.text,
              "In an Invoice line (BG-25) in this VAT category the Invoiced item VAT rate (BT-152) shall satisfy the "
              "category's rate rule. [BR-AE-05]");
    EXPECT_TRUE(ic::R01.terms.empty());
    EXPECT_EQ(ic::R01.basis, Basis::standard_and_artefact);
    EXPECT_EQ(BR_B_01.basis, Basis::artefact);
    EXPECT_EQ(BR_O_11.basis, Basis::standard_and_artefact);
    EXPECT_THAT(BR_B_01.terms, ElementsAreArray({bt::BtId{40}, bt::BtId{55}}));
    // The letters in the rule ids differ from the category codes here: BR-IC goes with K, BR-IG
    // with L and BR-IP with M.
    EXPECT_EQ(ic::FAMILY.category, codes::VatCategory::K);
    EXPECT_EQ(ig::FAMILY.category, codes::VatCategory::L);
    EXPECT_EQ(ip::FAMILY.category, codes::VatCategory::M);
}

// The content holds S at 19, 7, 19.000 and no rate, plus a lower-case "s" at 5. The result is no
// rate, 7, 19: 19.000 merges with 19, the missing rate sorts first, and "s" is not S.
TEST(CategoryRules, UsedInContentGivesDistinctRatesByValue) {
    Invoice inv = two_rates();
    inv.charges.push_back(DocumentAllowanceCharge{.vat = {"S", pct("19.000")}});
    inv.allowances.push_back(DocumentAllowanceCharge{.vat = {"S", std::nullopt}});
    inv.allowances.push_back(DocumentAllowanceCharge{.vat = {"s", pct("5")}});
    const auto rates = used_in_content(inv, codes::VatCategory::S);
    // Must be an ASSERT, because the next lines index the result.
    ASSERT_EQ(rates.size(), 3U);
    EXPECT_FALSE(rates[0]);
    EXPECT_EQ(rates[1], pct("7"));
    EXPECT_EQ(rates[2], pct("19"));
    EXPECT_TRUE(used_in_content(inv, codes::VatCategory::Z).empty());
}

// The taxable amount has a tolerance: against 100.00, a stated 100.50 passes while 101.00 and
// 99.00 are reported. A line with category "s" adds nothing to the S group, which then expects
// 0.00.
TEST(CategoryRules, GroupsAndTaxableAmounts) {
    run_table({
        {"two S rates with their two groups", two_rates, {}},
        {"each S group sums only the lines of its rate",
         [] {
             Invoice inv = two_rates();
             // The group at index 1 is the 7 % one. Its own line gives 50.00; the 100.00 at 19 %
             // must not leak into the expected value.
             inv.vat_breakdown[1].taxable_amount = amt("60.00");
             return inv;
         },
         {"BR-S-08 BG-23[1]/BT-116 (50.00, 60.00)"}},
        changed("S lines without an S group", [](Invoice& i) { i.vat_breakdown.clear(); },
                {"BR-S-01 BG-23 (at least one group, 0)"}),
        {"two Z groups for Z lines",
         [] {
             Invoice inv = zero_rated("Z");
             inv.vat_breakdown[0].exemption_reason.reset();
             // The added group has a default taxable amount of zero. Each Z group is held against
             // the full Z content, so the first matches 100.00 and the second is reported, besides
             // the finding for the count of two.
             inv.vat_breakdown.push_back(VatBreakdown{.category = "Z", .rate = pct("0")});
             return inv;
         },
         {"BR-Z-01 BG-23 (exactly one group, 2)", "BR-Z-08 BG-23[1]/BT-116 (100.00, 0.00)"}},
        changed("a Z group without Z content",
                [](Invoice& i) { i.vat_breakdown.push_back(VatBreakdown{.category = "Z", .rate = pct("0")}); }, {}),
        changed("taxable amount half a unit off passes",
                [](Invoice& i) { i.vat_breakdown[0].taxable_amount = amt("100.50"); }, {}),
        changed("taxable amount a full unit over",
                [](Invoice& i) { i.vat_breakdown[0].taxable_amount = amt("101.00"); },
                {"BR-S-08 BG-23[0]/BT-116 (100.00, 101.00)"}),
        changed("taxable amount a full unit under",
                [](Invoice& i) { i.vat_breakdown[0].taxable_amount = amt("99.00"); },
                {"BR-S-08 BG-23[0]/BT-116 (100.00, 99.00)"}),
        changed("charges add and allowances subtract, at the group's rate",
                [](Invoice& i) {
                    // Worked out for the 19 % group: 100.00 + 10.00 - 30.00 = 80.00. The 5.00
                    // allowance is at 7 % and stays out. No group exists for 7 %, yet BR-S-01 is
                    // content with one S group of any rate.
                    i.charges.push_back({.amount = amt("10.00"), .vat = {"S", pct("19")}});
                    i.allowances.push_back({.amount = amt("30.00"), .vat = {"S", pct("19.0")}});
                    i.allowances.push_back({.amount = amt("5.00"), .vat = {"S", pct("7")}});
                },
                {"BR-S-08 BG-23[0]/BT-116 (80.00, 100.00)"}),
        changed("a lower-case line category counts for no family",
                [](Invoice& i) { i.lines[0].vat.category = "s"; },
                {"BR-S-08 BG-23[0]/BT-116 (0.00, 100.00)"}),
    });
}

// For S the sign of the tax is ignored, so -19.00 passes against 19, but 20.00 is a unit off and
// reported. A rate of 2^96 - 1 overflows the derivation, which must become a finding of its own;
// it also matches no line, hence the expected 0.00 of BR-S-08.
TEST(CategoryRules, TaxAmounts) {
    run_table({
        changed("S tax with the wrong sign passes", [](Invoice& i) { i.vat_breakdown[0].tax_amount = amt("-19.00"); },
                {}),
        changed("S tax a unit off", [](Invoice& i) { i.vat_breakdown[0].tax_amount = amt("20.00"); },
                {"BR-S-09 BG-23[0]/BT-117 (19, 20.00)"}),
        {"Z tax of a cent",
         [] {
             Invoice inv = zero_rated("Z");
             inv.vat_breakdown[0].exemption_reason.reset();
             // For Z the tax must be exactly zero; the tolerance of the S rule does not apply, so
             // a single cent is enough.
             inv.vat_breakdown[0].tax_amount = amt("0.01");
             return inv;
         },
         {"BR-Z-09 BG-23[0]/BT-117 (0.00, 0.01)"}},
        changed("S rate beyond the decimal range",
                [](Invoice& i) { i.vat_breakdown[0].rate = pct("79228162514264337593543950335"); },
                {"BR-S-08 BG-23[0]/BT-116 (0.00, 100.00)",
                 "BR-S-09 BG-23[0]/BT-117 [The expected amount exceeds the range of a decimal, so it cannot be "
                 "checked.]"}),
        changed("L without rate derives zero",
                [](Invoice& i) {
                    // The line and the group both lack a rate, so they still match and the tax
                    // derives to zero. What remains is the line's missing rate, which BR-IG-05
                    // does not accept.
                    i.lines[0].vat = {"L", std::nullopt};
                    i.vat_breakdown[0] = VatBreakdown{.taxable_amount = amt("100.00"), .category = "L"};
                },
                {"BR-IG-05 BG-25[0]/BT-152"}),
    });
}

// The findings here point at BG-4/BT-31 even where the buyer's identifier is the one at issue, so
// the path alone does not tell which party to correct.
TEST(CategoryRules, Identifiers) {
    run_table({
        {"AE buyer without VAT identifier or legal registration", [] { return zero_rated("AE"); },
         {"BR-AE-02 BG-4/BT-31"}},
        {"AE buyer with a legal registration",
         [] {
             Invoice inv = zero_rated("AE");
             // For AE the buyer's legal registration does instead of a VAT identifier; compare the
             // row above, which has neither.
             inv.buyer.legal_registration = identifier::Identifier{.content = "HRB 1"};
             return inv;
         },
         {}},
        {"O with only a seller tax registration", not_subject, {}},
        {"O with a buyer VAT identifier",
         [] {
             Invoice inv = not_subject();
             inv.buyer.vat_identifier = "DE987654321";
             return inv;
         },
         {"BR-O-02 BG-4/BT-31"}},
        {"K allowance with a tax representative and a buyer VAT identifier",
         [] {
             Invoice inv = intra_community_allowance();
             // With the seller's own identifier removed, the one of the tax representative has to
             // satisfy the seller's side of the K rule.
             inv.seller.vat_identifier.reset();
             inv.tax_representative = invoice::TaxRepresentative{.name = "Vertreter", .vat_identifier = "DE111111111"};
             inv.buyer.vat_identifier = "FR12345678901";
             return inv;
         },
         {}},
        {"K allowance without a buyer VAT identifier", intra_community_allowance, {"BR-IC-03 BG-4/BT-31"}},
        {"G charge without the seller's VAT identifier",
         [] {
             Invoice inv = sample_invoice();
             inv.seller.vat_identifier.reset();
             // A tax registration does not replace the VAT identifier for G, unlike for O. The
             // group's reason is an empty string, which counts as given, so BR-G-04 stays the one
             // finding.
             inv.seller.tax_registration = "12/345/67890";
             inv.charges.push_back({.amount = amt("10.00"), .vat = {"G", pct("0")}});
             inv.vat_breakdown.push_back(
                 VatBreakdown{.taxable_amount = amt("10.00"), .category = "G", .rate = pct("0"), .exemption_reason = ""});
             return inv;
         },
         {"BR-G-04 BG-4/BT-31"}},
    });
}

// Expected lists follow the report order, not the numbers: BR-S-08 comes before BR-S-05. Do not
// sort them by id.
TEST(CategoryRules, RatesAndExemptionReasons) {
    run_table({
        changed("S line at rate zero", [](Invoice& i) { i.lines[0].vat.rate = pct("0"); },
                {"BR-S-08 BG-23[0]/BT-116 (0.00, 100.00)", "BR-S-05 BG-25[0]/BT-152"}),
        {"Z line at rate -0.00 is zero",
         [] {
             Invoice inv = zero_rated("Z");
             inv.vat_breakdown[0].exemption_reason.reset();
             // A negative zero must count as zero twice: for the rate rule of the line, and when
             // the line is matched to the group at rate 0.
             inv.lines[0].vat.rate = pct("-0.00");
             return inv;
         },
         {}},
        {"O charge with a rate",
         [] {
             Invoice inv = not_subject();
             // The first charge has no rate and passes; the second has rate 0 and is reported,
             // hence index 1. Amounts of 0.00 leave the taxable amount of the group at 100.00.
             inv.charges.push_back({.amount = amt("0.00"), .vat = {"O", std::nullopt}});
             inv.charges.push_back({.amount = amt("0.00"), .vat = {"O", pct("0")}});
             return inv;
         },
         {"BR-O-07 BG-21[1]/BT-103"}},
        {"E group with an empty reason text",
         [] {
             Invoice inv = zero_rated("E");
             // An empty string is still a present reason; the next row shows that an absent one is
             // reported.
             inv.vat_breakdown[0].exemption_reason = "";
             return inv;
         },
         {}},
        {"E group without reason",
         [] {
             Invoice inv = zero_rated("E");
             inv.vat_breakdown[0].exemption_reason.reset();
             return inv;
         },
         {"BR-E-10 BG-23[0]/BT-120"}},
        changed("S group with a reason code",
                [](Invoice& i) { i.vat_breakdown[0].exemption_reason_code = "VATEX-EU-O"; },
                {"BR-S-10 BG-23[0]/BT-120"}),
    });
}

TEST(CategoryRules, ManyRatesEachFindTheirGroup) {
    // one S line and one group per rate, 0.01 % to 39.99 %, in opposite orders:
    // every group finds its own line among thousands without a rescan
    Invoice inv = sample_invoice();
    inv.lines.clear();
    inv.vat_breakdown.clear();
    for (std::uint32_t n = 1; n < 4000; ++n) {
        invoice::InvoiceLine line = sample_invoice().lines[0];
        line.net_amount = amt("1.00");
        // n hundredths, so n = 1 is 0.01 % and n = 3999 is 39.99 %. The group of the same round
        // gets 4000 - n, which reverses the order.
        line.vat.rate = Percentage{*numeric::make_decimal(n, 2)};
        inv.lines.push_back(line);
        // One tax of 0.10 serves all groups: the derived values run from about 0 to 0.40 on 1.00,
        // which is within the tolerance.
        inv.vat_breakdown.push_back(VatBreakdown{.taxable_amount = amt("1.00"),
                                                 .tax_amount = amt("0.10"),
                                                 .category = "S",
                                                 .rate = Percentage{*numeric::make_decimal(4000 - n, 2)}});
    }
    EXPECT_THAT(labels(inv, ALL), ::testing::IsEmpty());
    // Index 2000 is the round n = 2001, so its rate is 19.99 % and its line sits at index 1998.
    // Being 2.00 over must give one finding, with that line's 1.00 as the expected value.
    inv.vat_breakdown[2000].taxable_amount = amt("3.00");
    EXPECT_THAT(labels(inv, ALL), ElementsAreArray({"BR-S-08 BG-23[2000]/BT-116 (1.00, 3.00)"}));
}

TEST(CategoryRules, SplitPaymentAndNotSubject) {
    run_table({
        changed("B lines, buyer country in lower case",
                [](Invoice& i) {
                    i.seller.address.country = "IT";
                    i.buyer.address.country = "it";
                    i.lines[0].vat.category = "B";
                    // Two B lines must still give a single BR-B-01, on the invoice and not per
                    // line. The content is now 200.00 against a group of 100.00, and no sum rule
                    // reports it for B.
                    i.lines.push_back(i.lines[0]);
                    i.vat_breakdown[0].category = "B";
                },
                {"BR-B-01 BT-3"}),
        changed("B domestic Italian",
                [](Invoice& i) {
                    i.seller.address.country = "IT";
                    i.buyer.address.country = "IT";
                    i.lines[0].vat.category = "B";
                    i.vat_breakdown[0].category = "B";
                },
                {}),
        changed("B charge beside S content",
                [](Invoice& i) {
                    i.seller.address.country = "IT";
                    i.buyer.address.country = "IT";
                    // The amount is zero, so the mere presence of a B charge beside S content
                    // triggers BR-B-02.
                    i.charges.push_back({.amount = amt("0.00"), .vat = {"B", pct("22")}});
                },
                {"BR-B-02 BG-23"}),
        {"a single O group", not_subject, {}},
        {"an O group and an S group",
         [] {
             Invoice inv = not_subject();
             // The S group has no content and a zero amount, so the S rules are quiet and BR-O-11
             // names the group by its index.
             inv.vat_breakdown.push_back(VatBreakdown{.category = "S", .rate = pct("19")});
             return inv;
         },
         {"BR-O-11 BG-23[1]/BT-118"}},
        {"other categories beside an O group",
         [] {
             Invoice inv = not_subject();
             inv.lines.push_back(inv.lines[0]);
             // "s", "X" and the empty code all count as other than O. The zero amounts keep the O
             // group's sum at 100.00, and the findings come for allowances, charges and then
             // lines.
             inv.lines[1].vat.category = "s";
             inv.lines[1].net_amount = amt("0.00");
             inv.allowances.push_back({.amount = amt("0.00"), .vat = {"X", std::nullopt}});
             inv.charges.push_back({.amount = amt("0.00"), .vat = {"", std::nullopt}});
             return inv;
         },
         {"BR-O-13 BG-20[0]/BT-95", "BR-O-14 BG-21[0]/BT-102", "BR-O-12 BG-25[1]/BT-151"}},
        changed("o is not O", [](Invoice& i) { i.vat_breakdown.push_back(VatBreakdown{.category = "o"}); }, {}),
    });
}

}  // namespace
}  // namespace belvarn::validation::rules::category
