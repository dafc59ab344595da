/*
 * Tests the Peppol rule records by validating small variations of one sample invoice and comparing
 * the findings as plain values. Each test takes a fresh peppol_invoice(), which itself gives no
 * finding, changes a few fields and passes it to run(), which flattens the validator's findings
 * into Want records. Whole lists are compared, so an extra finding, another order or an unexpected
 * detail or hint fails a test just as a missing finding does. The broad mutation table runs the
 * full BIS list and so also catches side effects on other rules; the later tests run one rule, or
 * a few, to pin down its limits.
 */
#include "core/validation/rules/peppol/peppol.hpp"

#include "core/invoice/invoice.hpp"
#include "core/validation/rules/peppol/peppol_sample.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::peppol {
namespace {

using invoice::Invoice;
using namespace testing;

// A finding reduced to comparable text. The defaults fit the common case, a fatal finding without
// detail or hint, so a table row can give just rule and path, and such a row also demands that
// detail and hint be absent.
struct Want {
    std::string rule;
    std::string path;
    std::optional<std::string> expected{};
    std::optional<std::string> found{};
    std::optional<std::string> hint{};
    Severity severity = Severity::fatal;

    // Compares the members one by one, severity included, which is how the fatal R120 and the
    // warning XR_R120 are told apart although they share an identifier.
    friend bool operator==(const Want&, const Want&) = default;
};
// GoogleTest finds this through the namespace of Want and uses it in failure messages. A missing
// expected or found value prints as "-", so it can be told from an empty string.
std::ostream& operator<<(std::ostream& os, const Want& w) {
    os << w.rule << " at " << w.path << " (" << w.expected.value_or("-") << ", " << w.found.value_or("-") << ")";
    if (w.hint) os << " [" << *w.hint << "]";
    return os << ' ' << word(w.severity);
}

// Keeps the findings in the order the validator returns them. That order follows the path and not
// the rule list: without electronic addresses R020 at BT-34 comes before R010 at BT-49, although
// BIS_RULES runs R010 first.
std::vector<Want> run(const Invoice& inv, std::span<const Rule* const> rules) {
    std::vector<Want> out;
    for (const Finding& f : validate_with_all(inv, rules).findings) {
        out.push_back(Want{.rule = f.rule,
                           .path = bt::to_string(f.path),
                           .expected = f.detail ? std::optional(f.detail->expected) : std::nullopt,
                           .found = f.detail ? std::optional(f.detail->found) : std::nullopt,
                           .hint = f.hint,
                           .severity = f.severity});
    }
    return out;
}
// Wraps the rule in a one-element list for the overload above. The span refers to a local array,
// which is fine because the returned Want records own their strings.
std::vector<Want> run(const Invoice& inv, const Rule& rule) {
    const std::array<const Rule*, 1> one{&rule};
    return run(inv, one);
}

// one finding without detail when reported, else none
std::vector<Want> if_reported(bool reported, std::string rule, std::string path) {
    if (!reported) return {};
    return {Want{.rule = std::move(rule), .path = std::move(path)}};
}

// Stands in the hint when the computation overflows; such a finding has no expected and found
// amounts, since there is no number to show.
constexpr std::string_view range_hint = "The expected amount exceeds the range of a decimal, so it cannot be checked.";

// The arguments are amount, base amount and percentage, in that order: allowance("10.00",
// "100.00", "10") satisfies R040 because 100.00 x 10 / 100 = 10.00. Document charges have the same
// type, so the tests use it for those too.
invoice::DocumentAllowanceCharge allowance(std::string_view amount, std::string_view base, std::string_view pct) {
    return invoice::DocumentAllowanceCharge{.amount = amt(amount),
                                            .base_amount = amt(base),
                                            .percentage = numeric::Percentage{dec(pct)},
                                            .vat = invoice::LineVat{.category = "S", .rate = numeric::Percentage{dec("19")}}};
}

// The file name is the same for each attachment, so in the CL001 case the media type is what
// separates the rejected one from the accepted one.
attachment::Attachment attached(std::string mime) {
    return *attachment::Attachment::make({}, std::move(mime), "a.bin");
}

// The baseline for the other tests: as the unchanged sample is silent under the whole family, a
// finding after a mutation comes from that mutation.
TEST(PeppolRules, SampleInvoiceGivesNoFinding) {
    EXPECT_EQ(run(peppol_invoice(), RULES), std::vector<Want>{});
    EXPECT_EQ(run(peppol_invoice(), XRECHNUNG_RULES), std::vector<Want>{});
}

TEST(PeppolRules, RecordsAreWired) {
    std::set<std::string_view> ids;
    for (const Rule* r : RULES) {
        SCOPED_TRACE(r->id);
        EXPECT_TRUE(r->id.starts_with("PEPPOL-EN16931-") || r->id.starts_with("PEPPOL-COMMON-"));
        EXPECT_EQ(r->basis, Basis::artefact);
        // Holds also for the records whose condition is judged elsewhere: they sit in the lists
        // that are run, so they too need a function to call.
        EXPECT_NE(r->check, nullptr);
        EXPECT_FALSE(r->text.empty());
        ids.insert(r->id);
    }
    EXPECT_EQ(ids.size(), 63u);  // the two XRechnung variants share their identifiers
    // the catalogue less the two variants, each once
    std::set<const Rule*> bis;
    // Compares addresses and not identifiers, because each variant shares its identifier with the
    // base rule. BIS_RULES has 63 places and the set 63 members, so a record listed twice there
    // would leave another one out and fail the comparison.
    for (const Rule* r : RULES)
        if (r != &XR_R040 && r != &XR_R120) bis.insert(r);
    EXPECT_EQ(bis, std::set<const Rule*>(BIS_RULES.begin(), BIS_RULES.end()));
    EXPECT_EQ(BIS_RULES.front()->id, "PEPPOL-EN16931-R040");  // the run order begins with the arithmetic

    struct Case {
        const Rule* rule;
        std::string_view id;
        Severity severity;
        std::vector<std::uint16_t> terms;
    };
    // A selection of records whose metadata is spelled out. The terms are compared in order, so
    // {6, 5} for R005 is not the same as {5, 6}.
    const Case cases[] = {
        {&R001, "PEPPOL-EN16931-R001", Severity::fatal, {23}},
        {&R005, "PEPPOL-EN16931-R005", Severity::fatal, {6, 5}},
        {&R040, "PEPPOL-EN16931-R040", Severity::fatal, {92, 93, 94}},
        {&XR_R040, "PEPPOL-EN16931-R040", Severity::fatal, {92, 93, 94}},
        {&R046, "PEPPOL-EN16931-R046", Severity::fatal, {146, 148, 147}},
        {&R061, "PEPPOL-EN16931-R061", Severity::fatal, {}},
        {&R120, "PEPPOL-EN16931-R120", Severity::fatal, {131, 129, 146, 149}},
        {&XR_R120, "PEPPOL-EN16931-R120", Severity::warning, {131, 129, 146, 149}},
        {&CL008, "PEPPOL-EN16931-CL008", Severity::fatal, {34, 49}},
        {&P0107, "PEPPOL-EN16931-P0107", Severity::fatal, {121, 118}},
        {&COMMON_R040, "PEPPOL-COMMON-R040", Severity::fatal, {29, 30, 34, 46, 47, 49, 60, 61}},
        {&COMMON_R044, "PEPPOL-COMMON-R044", Severity::warning, {29, 30, 34, 46, 47, 49, 60, 61}},
        {&COMMON_R056_1, "PEPPOL-COMMON-R056-1", Severity::warning, {29, 30, 34, 46, 47, 49, 60, 61}},
        {&COMMON_R056_2, "PEPPOL-COMMON-R056-2", Severity::warning, {31, 48, 63}},
        {&COMMON_R057, "PEPPOL-COMMON-R057", Severity::warning, {29, 30, 34, 46, 47, 49, 60, 61}},
        {&R101, "PEPPOL-EN16931-R101", Severity::fatal, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.rule->id, c.id);
        EXPECT_EQ(c.rule->severity, c.severity);
        std::vector<std::uint16_t> terms;
        for (const bt::BtId t : c.rule->terms) terms.push_back(t.number);
        EXPECT_EQ(terms, c.terms);
    }
    std::size_t warnings = 0;
    for (const Rule* r : RULES) warnings += r->severity == Severity::warning ? 1 : 0;
    EXPECT_EQ(warnings, 10u);  // nine PEPPOL-COMMON rules and XR_R120
    // The XRechnung list must hold the variants, not R040 and R120, and the identifiers could not
    // show a mix-up. The positions are fixed: a record inserted before either one shifts the index
    // and needs a change here.
    EXPECT_EQ(XRECHNUNG_RULES[5], &XR_R040);
    EXPECT_EQ(XRECHNUNG_RULES[18], &XR_R120);
}

// Each row makes one kind of change and lists what the whole BIS list then reports, ordered by
// path. A change that upsets a second rule must list that finding too, or be chosen so that the
// other rule still holds.
TEST(PeppolRules, MutationsGiveExactFindings) {
    using enum Severity;
    struct Case {
        std::string_view name;
        std::function<void(Invoice&)> mutate;
        std::vector<Want> want;
    };
    const Case cases[] = {
        {"no business process", [](Invoice& i) { i.business_process.reset(); }, {{"PEPPOL-EN16931-R001", "BT-23"}}},
        {"business process of three spaces", [](Invoice& i) { i.business_process = "   "; },
         {{"PEPPOL-EN16931-R007", "BT-23"}}},
        {"two notes, seller country de",
         [](Invoice& i) {
             i.notes = {invoice::InvoiceNote::make("a"), invoice::InvoiceNote::make("b")};
             // The country is compared as written: "de" does not count as Germany here, so two
             // notes are reported, while the next row keeps the sample's DE on both sides and
             // passes.
             i.seller.address.country = "de";
         },
         {{"PEPPOL-EN16931-R002", "BT-22"}}},
        {"two notes, both parties DE",
         [](Invoice& i) { i.notes = {invoice::InvoiceNote::make("a"), invoice::InvoiceNote::make("b")}; }, {}},
        {"no buyer reference, blank order reference",
         [](Invoice& i) {
             i.buyer_reference.reset();
             // A space and a tab count as no reference. Both fields fail, yet there is one
             // finding, placed at the buyer reference.
             i.purchase_order_reference = " \t";
         },
         {{"PEPPOL-EN16931-R003", "BT-10"}}},
        {"order reference instead of buyer reference",
         [](Invoice& i) {
             // Either reference is enough, so an empty buyer reference does no harm beside an
             // order reference with text.
             i.buyer_reference = "";
             i.purchase_order_reference = "PO-1";
         },
         {}},
        {"specification identifier with a double colon", [](Invoice& i) { *i.specification_id += "::x"; },
         {{"PEPPOL-EN16931-R004", "BT-24"}}},
        {"accounting currency equal to the invoice currency", [](Invoice& i) { i.vat_accounting_currency = "EUR"; },
         {{"PEPPOL-EN16931-R005", "BT-6"}}},
        {"no electronic addresses",
         [](Invoice& i) {
             i.buyer.electronic_address.reset();
             i.seller.electronic_address.reset();
         },
         {{"PEPPOL-EN16931-R020", "BT-34"}, {"PEPPOL-EN16931-R010", "BT-49"}}},
        {"allowance amount off by 0.03",
         [](Invoice& i) {
             // The first allowance is exact and shows that the index in the path counts from zero:
             // the finding for the second one is at BG-20[1]. Its difference, 10.03 - 10.00 =
             // 0.03, is just beyond the tolerance of 0.02.
             i.allowances.push_back(allowance("10.00", "100.00", "10"));
             i.allowances.push_back(allowance("10.03", "100.00", "10"));
         },
         {{"PEPPOL-EN16931-R040", "BG-20[1]/BT-92", "10.00", "10.03"}}},
        {"document charge off, line allowance off",
         [](Invoice& i) {
             // The document charge agrees with its basis, 200.00 x 2.5 / 100 = 5.00, and gives no
             // finding.
             i.charges.push_back(allowance("5.00", "200.00", "2.5"));
             // One wrong allowance upsets two rules. R040 expects 100.00 x 1.5 / 100 = 1.50. R120
             // subtracts the stated 1.00, not the computed 1.50, and so expects 100.00 - 1.00 =
             // 99.00 for the line.
             i.lines[0].allowances.push_back({.amount = amt("1.00"),
                                              .base_amount = amt("100.00"),
                                              .percentage = numeric::Percentage{dec("1.5")}});
         },
         {{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131", "99.00", "100.00"},
          {"PEPPOL-EN16931-R040", "BG-25[0]/BT-136", "1.50", "1.00"}}},
        {"line charge with a percentage only",
         [](Invoice& i) {
             // Without a base amount R040 has nothing to compute and stays silent, and R041
             // reports the gap. The charge still counts in the line sum, 100.00 + 1.00 = 101.00,
             // hence the R120 finding.
             i.lines[0].charges.push_back({.amount = amt("1.00"), .percentage = numeric::Percentage{dec("1")}});
         },
         {{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131", "101.00", "100.00"}, {"PEPPOL-EN16931-R041", "BG-25[0]/BT-136"}}},
        {"document charge with a base amount only",
         [](Invoice& i) {
             // The reverse gap, a base without a percentage, belongs to R042. A document charge is
             // not part of a line's sum, so R120 is not affected.
             i.charges.push_back({.amount = amt("1.00"), .base_amount = amt("100.00"), .vat = {.category = "S"}});
         },
         {{"PEPPOL-EN16931-R042", "BG-21[0]/BT-101"}}},
        {"gross price less discount is not the net price",
         [](Invoice& i) {
             // R046 expects 52.00 - 1.5 = 50.50 against the net price of 50. The net price itself
             // is unchanged, so the line amount still agrees and R120 stays silent.
             i.lines[0].price.gross_price = amount::UnitPriceAmount{dec("52.00")};
             i.lines[0].price.price_discount = amount::UnitPriceAmount{dec("1.5")};
         },
         {{"PEPPOL-EN16931-R046", "BG-25[0]/BT-146", "50.50", "50"}}},
        {"VAT totals of opposite signs",
         [](Invoice& i) {
             // The accounting currency has to differ from the invoice currency EUR, or R005 would
             // report as well.
             i.vat_accounting_currency = "USD";
             i.totals.vat_total_accounting = amt("-5.00");
         },
         {{"PEPPOL-EN16931-R055", "BT-111"}}},
        {"direct debit with an empty mandate reference",
         [](Invoice& i) {
             i.payment->means_code = "59";
             i.payment->means = invoice::DirectDebit{.mandate_reference = ""};
         },
         {{"PEPPOL-EN16931-R061", "BG-16"}}},
        {"line period outside the invoicing period",
         [](Invoice& i) {
             i.invoicing_period = invoice::Period{.start = day("2024-01-01"), .end = day("2024-01-31")};
             // The copy is made before the periods are set, so both lines agree in their amounts
             // and differ in their periods alone.
             i.lines.push_back(i.lines[0]);
             // This period equals the invoicing period, which shows that both limits are
             // inclusive. The second line goes one day beyond each end and gives one finding for
             // the start and one for the end.
             i.lines[0].period = invoice::Period{.start = day("2024-01-01"), .end = day("2024-01-31")};
             i.lines[1].period = invoice::Period{.start = day("2023-12-31"), .end = day("2024-02-01")};
         },
         {{"PEPPOL-EN16931-R110", "BG-25[1]/BT-134"}, {"PEPPOL-EN16931-R111", "BG-25[1]/BT-135"}}},
        {"line net amount off by 0.03", [](Invoice& i) { i.lines[0].net_amount = amt("100.03"); },
         {{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131", "100.00", "100.03"}}},
        {"base quantity zero",
         [](Invoice& i) { i.lines[0].price.base_quantity = numeric::Quantity{dec("0")}; },
         {{"PEPPOL-EN16931-R121", "BG-25[0]/BT-149"}}},
        {"base quantity negative",
         [](Invoice& i) { i.lines[0].price.base_quantity = numeric::Quantity{dec("-1")}; },
         {{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131", "-100.00", "100.00"}, {"PEPPOL-EN16931-R121", "BG-25[0]/BT-149"}}},
        {"base quantity unit differs", [](Invoice& i) { i.lines[0].price.base_quantity_code = "H87"; },
         {{"PEPPOL-EN16931-R130", "BG-25[0]/BT-150", "C62", "H87"}}},
        {"attachment of a gif",
         [](Invoice& i) {
             // The first entry has a link and no embedded file, so CL001 has no media type to
             // judge. It still takes index 0, which puts the gif at BG-24[1].
             i.attachments.push_back({.reference = "A1", .uri = "https://example.com/a"});
             i.attachments.push_back({.reference = "A2", .attachment = attached("image/gif")});
             i.attachments.push_back({.reference = "A3", .attachment = attached("application/pdf")});
         },
         {{"PEPPOL-EN16931-CL001", "BG-24[1]/BT-125"}}},
        {"allowance reasons",
         [](Invoice& i) {
             // The amounts are picked to keep the arithmetic rules silent: 10.00 is 10 % of
             // 100.00, and the line allowances of 0.00 do not move the line sum. The path of a
             // line-level finding gives the index of the line, not that of the allowance.
             auto a = allowance("10.00", "100.00", "10");
             a.reason_code = "999";
             i.allowances.push_back(a);
             i.lines[0].allowances.push_back({.amount = amt("0.00"), .reason_code = " "});
             i.lines[0].allowances.push_back({.amount = amt("0.00"), .reason_code = "95 "});
         },
         {{"PEPPOL-EN16931-CL002", "BG-20[0]/BT-98"}, {"PEPPOL-EN16931-CL002", "BG-25[0]/BT-140"}}},
        {"charge reasons",
         [](Invoice& i) {
             // "ZZZ" is on the list and "ZZZZ" is not, so a code has to match as a whole;
             // beginning with a listed code is not enough.
             i.charges.push_back({.amount = amt("1.00"), .vat = {.category = "S"}, .reason_code = "ZZZ"});
             i.lines[0].charges.push_back({.amount = amt("0.00"), .reason_code = "ZZZZ"});
         },
         {{"PEPPOL-EN16931-CL003", "BG-25[0]/BT-145"}}},
        {"VAT point date code", [](Invoice& i) { i.vat_point_date_code = "36"; }, {{"PEPPOL-EN16931-CL006", "BT-8"}}},
        {"address schemes outside the Peppol list",
         [](Invoice& i) {
             i.seller.electronic_address->scheme = "EM";
             // Schemes are compared exactly, so the trailing space turns a listed scheme into an
             // unlisted one.
             i.buyer.electronic_address->scheme = "0088 ";
         },
         {{"PEPPOL-EN16931-CL008", "BG-4"}, {"PEPPOL-EN16931-CL008", "BG-7"}}},
        {"invoice type outside the Peppol list", [](Invoice& i) { i.type_code = "381 "; },
         {{"PEPPOL-EN16931-P0100", "BT-3"}}},
        {"credit note type outside the Peppol list",
         [](Invoice& i) {
             // The process is an approved one, so R007 is silent and the type code is judged. For
             // 261 that falls to the credit note rule P0101 alone; P0100 does not report it as
             // well.
             i.business_process = "urn:peppol:bis:billing_with_response";
             i.type_code = "261";
         },
         {{"PEPPOL-EN16931-P0101", "BT-3"}}},
        {"exemption code implies another category",
         [](Invoice& i) {
             i.vat_breakdown.push_back(i.vat_breakdown[0]);
             // Matches although it is in lower case. The finding carries index 1, the entry with
             // this code, while the category is the one copied from the first entry.
             i.vat_breakdown[1].exemption_reason_code = "vatex-eu-ic";
             i.vat_breakdown[0].exemption_reason_code = "VATEX-EU-G ";  // not this code: checks nothing
         },
         {{"PEPPOL-EN16931-P0106", "BG-23[1]/BT-118"}}},
        {"type 326 between Austria and Germany",
         [](Invoice& i) {
             i.type_code = "326";
             // Only the seller is moved; the buyer keeps the sample's DE. One German party is
             // therefore not enough for type 326.
             i.seller.address.country = "AT";
         },
         {{"PEPPOL-EN16931-P0112", "BT-3"}}},
        {"bad GLNs at two places",
         [](Invoice& i) {
             // The valid number passes and the one after it, different in its last digit, is
             // reported. Identifiers of a party have no index in the path, so the finding shows
             // BG-4/BT-29 for whichever entry fails.
             i.seller.identifiers.push_back({.content = "4000001000005", .scheme = "0088"});
             i.seller.identifiers.push_back({.content = "4000001000006", .scheme = "0088"});
             i.buyer.legal_registration = identifier::Identifier{.content = "1", .scheme = "0088"};
             i.buyer.identifiers.push_back({.content = "1", .scheme = "0088 "});  // not this scheme
         },
         {{"PEPPOL-COMMON-R040", "BG-4/BT-29"}, {"PEPPOL-COMMON-R040", "BG-7/BT-47"}}},
        {"bad payee Norwegian number",
         [](Invoice& i) {
             // Both numbers are under the same scheme and differ in the last digit, so the single
             // finding at BT-61 shows that the two places are judged separately.
             i.payee = invoice::Payee{.name = "P",
                                      .identifier = identifier::Identifier{.content = "974760673", .scheme = "0192"},
                                      .legal_registration = identifier::Identifier{.content = "974760674", .scheme = "0192"}};
         },
         {{"PEPPOL-COMMON-R041", "BG-10/BT-61"}}},
        {"codice fiscale under the withdrawn 9907 scheme",
         [](Invoice& i) {
             // The address breaks two rules at once: 9907 is not in the list of CL008, which
             // reports at the party, and the content fails R046, which reports at the address
             // itself and as a warning.
             i.buyer.electronic_address = identifier::Identifier{.content = "ABC", .scheme = "9907"};
             i.buyer.identifiers.push_back({.content = "ABC", .scheme = "9907"});  // addresses only
         },
         {{"PEPPOL-EN16931-CL008", "BG-7"}, {"PEPPOL-COMMON-R046", "BG-7/BT-49", {}, {}, {}, warning}}},
        {"Dutch VAT identifiers",
         [](Invoice& i) {
             // One character short of the form NL, nine digits, B and two digits, and so the one
             // value of the three that is reported. The buyer's complete number gives no finding
             // despite the spaces around it.
             i.seller.vat_identifier = "NL123456789B1";
             i.buyer.vat_identifier = " NL123456789B12 ";
             i.tax_representative = invoice::TaxRepresentative{.name = "T", .vat_identifier = "nl1"};
         },
         {{"PEPPOL-COMMON-R056-2", "BG-4/BT-31", {}, {}, {}, warning}}},
        {"Danish CVR with a leading space",
         [](Invoice& i) { i.seller.legal_registration = identifier::Identifier{.content = " 12345678", .scheme = "0184"}; },
         {{"PEPPOL-COMMON-R042", "BG-4/BT-30"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so that no mutation leaks into the next one.
        Invoice inv = peppol_invoice();
        c.mutate(inv);
        EXPECT_EQ(run(inv, BIS_RULES), c.want);
    }
}

// Both variants expect 100.00 x 10 / 100 = 10.00 and differ in the slack. At 10.50 in HUF the
// difference is 0.50, too much for the fixed 0.02 but exactly the 0.5 that XR_R040 allows, so the
// limit itself passes. The row with 9.50 shows the same below the expected amount. "huf" is not
// "HUF" and falls back to 0.02.
TEST(PeppolRules, AllowanceToleranceDependsOnTheVariant) {
    struct Case {
        std::string_view currency;
        std::string_view amount;
        bool r040;
        bool xr_r040;
    };
    const Case cases[] = {
        {"EUR", "10.02", true, true},  {"EUR", "10.03", false, false}, {"HUF", "10.50", false, true},
        {"HUF", "10.51", false, false}, {"HUF", "9.50", false, true},   {"huf", "10.50", false, false},
        {"huf", "10.02", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::string(c.amount));
        Invoice inv = peppol_invoice();
        inv.currency = std::string(c.currency);
        inv.allowances.push_back(allowance(c.amount, "100.00", "10"));
        // Serves both variants, because XR_R040 has the identifier and the severity of R040.
        const std::vector<Want> failed{{"PEPPOL-EN16931-R040", "BG-20[0]/BT-92", "10.00", std::string(c.amount)}};
        EXPECT_EQ(run(inv, R040), c.r040 ? std::vector<Want>{} : failed);
        EXPECT_EQ(run(inv, XR_R040), c.xr_r040 ? std::vector<Want>{} : failed);
    }
}

// The line comes to 3 x 10 / 2 = 15, plus the charge of 1.00, minus the allowance of 0.50, which
// makes 15.50. A stated 15.52 is off by exactly 0.02 and passes; 15.53 does not. A base quantity
// of zero is outside this test: the mutation table shows that R120 is then silent and R121
// reports.
TEST(PeppolRules, LineNetAmountWithBaseQuantityChargesAndAllowances) {
    struct Case {
        std::string_view net_amount;
        std::vector<Want> r120;
        std::vector<Want> xr_r120;
    };
    const Case cases[] = {
        {"15.50", {}, {}},
        {"15.52", {}, {}},
        {"15.53",
         {{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131", "15.50", "15.53"}},
         {{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131", "15.50", "15.53", {}, Severity::warning}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.net_amount);
        Invoice inv = peppol_invoice();
        auto& line = inv.lines[0];
        line.quantity = numeric::Quantity{dec("3")};
        line.price.net_price = amount::UnitPriceAmount{dec("10")};
        line.price.base_quantity = numeric::Quantity{dec("2")};
        line.charges.push_back({.amount = amt("1.00")});
        line.allowances.push_back({.amount = amt("0.50")});
        line.net_amount = amt(c.net_amount);
        EXPECT_EQ(run(inv, R120), c.r120);
        EXPECT_EQ(run(inv, XR_R120), c.xr_r120);
    }
}

// Rounding shows in the expected amount of a finding. An exact half goes to the even digit, so
// 2.345 gives 2.34 and 2.355 gives 2.36, while 2.3451 lies above the half and goes up to 2.35.
// Negative values mirror this.
TEST(PeppolRules, ExpectedAmountsRoundHalfToEven) {
    struct Case {
        std::string_view price;
        std::string_view expected;
    };
    const Case cases[] = {{"2.345", "2.34"}, {"2.355", "2.36"}, {"2.3451", "2.35"}, {"-2.345", "-2.34"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        Invoice inv = peppol_invoice();
        inv.lines[0].quantity = numeric::Quantity{dec("1")};
        inv.lines[0].price.net_price = amount::UnitPriceAmount{dec(c.price)};
        // Far from every expected amount in the table, so that a finding appears and shows the
        // rounded value.
        inv.lines[0].net_amount = amt("9.00");
        EXPECT_EQ(run(inv, R120),
                  (std::vector<Want>{{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131", std::string(c.expected), "9.00"}}));
    }
    // the allowance check rounds its quotient the same way: 0.5 x 469 % = 2.345
    Invoice inv = peppol_invoice();
    inv.allowances.push_back(allowance("9.00", "0.50", "469"));
    EXPECT_EQ(run(inv, R040), (std::vector<Want>{{"PEPPOL-EN16931-R040", "BG-20[0]/BT-92", "2.34", "9.00"}}));
}

TEST(PeppolRules, AmountsOutOfRangeGiveTheRangeHint) {
    Invoice inv = peppol_invoice();
    // 90 000 000 000 000 000.00 x 10^13 % exceeds 96 bits even without fraction digits
    inv.allowances.push_back(allowance("1.00", "90000000000000000.00", "10000000000000"));
    // Each factor fits, since 7 x 10^28 is below the limit of 2^96 - 1, about 7.9 x 10^28, but the
    // product of about 4.9 x 10^57 does not.
    inv.lines[0].quantity = numeric::Quantity{dec("70000000000000000000000000000")};
    inv.lines[0].price.net_price = amount::UnitPriceAmount{dec("70000000000000000000000000000")};
    // The hint replaces the detail: an amount that cannot be computed is reported and not passed
    // over. The rules run one at a time, so the oversized line does not show up here.
    EXPECT_EQ(run(inv, R040),
              (std::vector<Want>{{"PEPPOL-EN16931-R040", "BG-20[0]/BT-92", {}, {}, std::string(range_hint)}}));
    EXPECT_EQ(run(inv, R120),
              (std::vector<Want>{{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131", {}, {}, std::string(range_hint)}}));
    // a product that fits only when divided first: 10^28 x 9 / 10; adding the
    // charges (0.00) keeps no fraction digit, none fits
    inv.lines[0].quantity = numeric::Quantity{dec("10000000000000000000000000000")};
    inv.lines[0].price.net_price = amount::UnitPriceAmount{dec("9")};
    inv.lines[0].price.base_quantity = numeric::Quantity{dec("10")};
    EXPECT_EQ(run(inv, R120), (std::vector<Want>{{"PEPPOL-EN16931-R120", "BG-25[0]/BT-131",
                                                  "9000000000000000000000000000", "100.00"}}));
}

TEST(PeppolRules, NetPriceEqualsGrossLessDiscountByValue) {
    Invoice inv = peppol_invoice();
    // With no discount stated, the gross price alone must equal the net price of 50.
    inv.lines[0].price.gross_price = amount::UnitPriceAmount{dec("50")};
    EXPECT_EQ(run(inv, R046), std::vector<Want>{});
    inv.lines[0].price.price_discount = amount::UnitPriceAmount{dec("0.0000000000000000000000000001")};
    // The largest value of 96 bits less a discount in the 28th decimal place has far more digits
    // than the type can hold. R046 has no tolerance to absorb a rounded difference, so the finding
    // says that the check cannot be exact.
    inv.lines[0].price.gross_price = amount::UnitPriceAmount{dec("79228162514264337593543950335")};
    EXPECT_EQ(run(inv, R046),
              (std::vector<Want>{{"PEPPOL-EN16931-R046", "BG-25[0]/BT-146", {}, {},
                                  "The expected amount needs more than the 28 decimal places a decimal holds, so it "
                                  "cannot be checked exactly."}}));
}

// After trimming, the value must begin with the full identifier and contain no double colon at any
// place. A further part after a single colon is accepted. The cut to 73 characters drops just the
// last one of 74, so a near match is reported, and absent and empty values are reported too.
TEST(PeppolRules, SpecificationIdentifierBeginsWithTheBis3Identifier) {
    const std::string bis3 = "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
    struct Case {
        std::optional<std::string> id;
        bool reported;
    };
    const Case cases[] = {
        {bis3, false},
        {std::nullopt, true},
        {bis3 + "::a", true},
        {"::" + bis3, true},
        {" " + bis3 + "\n", false},  // trimmed
        {bis3 + ":extension:x", false},
        {bis3.substr(0, 73), true},
        {"urn:cen.eu:en16931:2017", true},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.value_or("(absent)"));
        Invoice inv = peppol_invoice();
        inv.specification_id = c.id;
        EXPECT_EQ(run(inv, R004), if_reported(c.reported, "PEPPOL-EN16931-R004", "BT-24"));
    }
}

// The codes 49 and 59 ask for a mandate reference, and they are compared untrimmed, so " 59" asks
// for nothing. The reference needs length, not visible text: one space is enough. Under 59 a
// credit transfer, or no means at all, is reported as well, because neither can carry a mandate.
TEST(PeppolRules, DirectDebitNeedsAMandateReference) {
    struct Case {
        std::string_view name;
        std::optional<std::string> code;
        std::optional<invoice::PaymentMeans> means;
        bool reported;
    };
    const Case cases[] = {
        {"empty mandate", "59", invoice::DirectDebit{.mandate_reference = ""}, true},
        {"absent mandate", "59", invoice::DirectDebit{}, true},
        {"mandate", "59", invoice::DirectDebit{.mandate_reference = "M-1"}, false},
        {"blank mandate has length", "59", invoice::DirectDebit{.mandate_reference = " "}, false},
        {"credit transfer under 59", "59", invoice::PaymentMeans{std::vector<invoice::CreditTransfer>{}}, true},
        {"no means under 59", "59", std::nullopt, true},
        {"59 after a space", " 59", invoice::DirectDebit{}, false},
        {"absent mandate under 49", "49", invoice::DirectDebit{}, true},
        {"mandate under 49", "49", invoice::DirectDebit{.mandate_reference = "M-1"}, false},
        {"credit transfer under 58", "58", invoice::PaymentMeans{std::vector<invoice::CreditTransfer>{}}, false},
        {"no code", std::nullopt, invoice::DirectDebit{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice inv = peppol_invoice();
        inv.payment->means_code = c.code;
        inv.payment->means = c.means;
        EXPECT_EQ(run(inv, R061), if_reported(c.reported, "PEPPOL-EN16931-R061", "BG-16"));
    }
    // Without any payment group there is no code to judge and no place to report at.
    Invoice none = peppol_invoice();
    none.payment.reset();
    EXPECT_EQ(run(none, R061), std::vector<Want>{});
}

// The process decides which rules speak. An absent or empty one goes to R001, while text that is
// not an approved identifier, blanks included, goes to R007. In both cases the type code is not
// judged, so "999" adds no finding. Under the approved processes P0100 or P0101 judges it, and the
// one with a response accepts more codes, such as 80. Surrounding white space is ignored, letter
// case is not.
TEST(PeppolRules, ProcessIdentifierDecidesTheTypeCodeRules) {
    using enum ProcessClass;
    struct Case {
        std::optional<std::string> process;
        std::string type;
        ProcessClass cls;
        std::vector<std::string> rules;
    };
    const Case cases[] = {
        {"urn:fdc:peppol.eu:2017:poacc:billing:01:1.0", "380", billing, {}},
        {" urn:fdc:peppol.eu:2017:poacc:billing:01:1.0\t", "999", billing, {"PEPPOL-EN16931-P0100"}},
        {"urn:peppol:france:billing:regulated", "262", billing, {"PEPPOL-EN16931-P0101"}},
        {"urn:peppol:france:billing:non-regulated", "396", billing, {}},
        {"urn:peppol:bis:billing_with_response", "80", billing_with_response, {}},
        {"urn:peppol:bis:billing_with_response", "1", billing_with_response, {"PEPPOL-EN16931-P0100"}},
        {"urn:fdc:peppol.eu:2017:poacc:billing:01:1.1", "999", not_approved, {"PEPPOL-EN16931-R007"}},
        {"URN:FDC:PEPPOL.EU:2017:POACC:BILLING:01:1.0", "380", not_approved, {"PEPPOL-EN16931-R007"}},
        {"   ", "380", not_approved, {"PEPPOL-EN16931-R007"}},
        {"", "999", not_approved, {"PEPPOL-EN16931-R001"}},
        {std::nullopt, "262", not_approved, {"PEPPOL-EN16931-R001"}},
    };
    const std::array<const Rule*, 4> rules{&R001, &R007, &P0100, &P0101};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.process.value_or("(absent)") + " " + c.type);
        // An absent process has no text to classify, so that row is tested through the rules
        // alone.
        if (c.process) {
            EXPECT_EQ(peppol_process(*c.process), c.cls);
        }
        Invoice inv = peppol_invoice();
        inv.business_process = c.process;
        inv.type_code = c.type;
        std::vector<std::string> got;
        for (const Want& w : run(inv, rules)) got.push_back(w.rule);
        EXPECT_EQ(got, c.rules);
    }
}

// Type 326 is accepted between German parties and not between Slovak ones, while 384 is accepted
// for a Slovak pair. The country of a party comes from its VAT identifier when that gives one,
// else from its address, as peppol_country does it.
TEST(PeppolRules, TypeCodesOfGermanAndSlovakParties) {
    struct Case {
        std::string_view name;
        std::function<void(Invoice&)> mutate;
        bool reported;
    };
    const Case cases[] = {
        {"389 between German parties", [](Invoice& i) { i.type_code = "389"; }, false},
        {"384 between Slovak VAT identifiers",
         [](Invoice& i) {
             i.type_code = " 384";
             // The prefix "sk" outweighs the Austrian address of the seller. The buyer has no VAT
             // identifier, so its address decides, and both come out as SK.
             i.seller.vat_identifier = "sk2020202020";
             i.buyer.vat_identifier.reset();
             i.seller.address.country = "AT";
             i.buyer.address.country = "SK";
         },
         false},
        {"326 between Slovak parties",
         [](Invoice& i) {
             i.type_code = "326";
             i.seller.address.country = "SK";
             i.seller.vat_identifier.reset();
             i.buyer.address.country = "SK";
         },
         true},
        {"384 with the tax representative deciding",
         [](Invoice& i) {
             i.type_code = "384";
             i.seller.vat_identifier.reset();
             // With no VAT identifier for the seller, the tax representative's comes next and
             // gives SK before the address in CZ is looked at.
             i.tax_representative = invoice::TaxRepresentative{.vat_identifier = "SK1"};
             i.seller.address.country = "CZ";
             i.buyer.address.country = " sk ";
         },
         false},
        {"384 with a one-character VAT identifier",
         [](Invoice& i) {
             i.type_code = "384";
             // One character is too short for a country prefix, so the address decides: AT against
             // SK is no matching pair and is reported.
             i.seller.vat_identifier = "S";
             i.seller.address.country = "AT";
             i.buyer.address.country = "SK";
         },
         true},
        {"380 anywhere", [](Invoice& i) { i.seller.address.country = "FR"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice inv = peppol_invoice();
        c.mutate(inv);
        EXPECT_EQ(run(inv, P0112), if_reported(c.reported, "PEPPOL-EN16931-P0112", "BT-3"));
    }
}

// An identifier that is absent, blank or one character long is passed over. The two characters
// come from the trimmed text, so " de1 " gives DE. An accented letter counts as one character
// though it takes two bytes, and it keeps its case because upper-casing covers ASCII alone. The
// fallback is not cut to two characters: "germany" becomes GERMANY.
TEST(PeppolCountry, FirstIdentifierThenFallbackThenXX) {
    using Ids = std::vector<std::optional<std::string_view>>;
    struct Case {
        Ids ids;
        std::optional<std::string_view> fallback;
        std::string want;
    };
    const Case cases[] = {
        {{"sk123"}, "DE", "SK"},
        {{std::nullopt, " de1 "}, "SK", "DE"},
        {{"x", "  "}, " at ", "AT"},
        {{"\u00e9a1"}, std::nullopt, "\u00e9A"},  // characters, not bytes
        {{}, std::nullopt, "XX"},
        {{"1"}, "germany", "GERMANY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(peppol_country(c.ids, c.fallback), c.want);
    }
}

// The two sides are compared differently. The exemption code matches in either letter case but not
// with a trailing space, which makes it some other code and leaves the rule silent. The category
// must match exactly, so "g" is reported where "G" passes.
TEST(PeppolRules, ExemptionCodeFixesTheCategory) {
    struct Case {
        std::string_view code;
        std::string_view category;
        const Rule* rule;
        bool reported;
    };
    const Case cases[] = {
        {"VATEX-EU-G", "G", &P0104, false},  {"vatex-eu-g", "G", &P0104, false}, {"VATEX-EU-G", "g", &P0104, true},
        {"VATEX-EU-G ", "S", &P0104, false}, {"VATEX-EU-O", "E", &P0105, true},  {"VATEX-EU-AE", "AE", &P0107, false},
        {"VATEX-EU-D", "E", &P0108, false},  {"VATEX-EU-F", "Z", &P0109, true},  {"VATEX-EU-I", "E", &P0110, false},
        {"VATEX-EU-J", "S", &P0111, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::string(c.category));
        Invoice inv = peppol_invoice();
        inv.vat_breakdown[0].exemption_reason_code = std::string(c.code);
        inv.vat_breakdown[0].category = std::string(c.category);
        const std::vector<Want> want{{std::string(c.rule->id), "BG-23[0]/BT-118"}};
        EXPECT_EQ(run(inv, *c.rule), c.reported ? want : std::vector<Want>{});
    }
}

// The good value goes to the seller and the bad one to the buyer, under the same scheme. A single
// finding at the buyer thus proves both halves: the good value was accepted and the bad one
// refused. COMMON_R046 has no row because it ignores party identifiers and looks at electronic
// addresses.
TEST(PeppolRules, SchemeRulesUseTheirValidators) {
    struct Case {
        const Rule* rule;
        std::string_view scheme;
        std::string_view good;
        std::string_view bad;
    };
    const Case cases[] = {
        {&COMMON_R040, "0088", "4000001000005", "4000001000006"},
        {&COMMON_R041, "0192", "974760673", "000000000"},
        {&COMMON_R042, "0184", "DK12345678", " 12345678"},
        {&COMMON_R043, "0208", "0403019261", "0403019262"},
        {&COMMON_R044, "0201", "UFAB12", "UFAB1"},
        {&COMMON_R045, "0210", "ABCDEF12G34H567I", "ABCDEF1AG34H567I"},
        {&COMMON_R047, "0211", "IT00743110157", "IT0074311015"},
        {&COMMON_R049, "0007", "5560360793", "5560360794"},
        {&COMMON_R050, "0151", "51824753556", "51824753557"},
        {&COMMON_R052, "0096", "1234567890", "123456789"},
        {&COMMON_R053, "0198", "DK12345678", "12345678"},
        {&COMMON_R054, "0106", "12345678", "1234 5678"},
        {&COMMON_R055, "0190", "12345678901234567890", "1234567890123456789"},
        {&COMMON_R056_1, "9944", "NL123456789B12", "nl123456789B12"},
        {&COMMON_R057, "0217", "123456789012", "12345678901"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule->id);
        Invoice inv = peppol_invoice();
        inv.seller.identifiers.push_back({.content = std::string(c.good), .scheme = std::string(c.scheme)});
        inv.buyer.identifiers.push_back({.content = std::string(c.bad), .scheme = std::string(c.scheme)});
        // The severity is taken from the record, since the table mixes fatal rules and warnings.
        EXPECT_EQ(run(inv, *c.rule),
                  (std::vector<Want>{{std::string(c.rule->id), "BG-7/BT-46", {}, {}, {}, c.rule->severity}}));
    }
}

// Puts a bad number in each place the scan covers: two identifiers, a registration and an address
// for both parties, and two places for the payee, ten findings in all.
TEST(PeppolRules, SchemeScanVisitsEveryPartyIdentifier) {
    const identifier::Identifier bad{.content = "4000001000006", .scheme = "0088"};
    const identifier::Identifier bad_9907{.content = "ABC", .scheme = "9907"};
    Invoice inv = peppol_invoice();
    for (invoice::Party* p : {&inv.seller, &inv.buyer}) {
        p->electronic_address = bad;
        // The 9907 entry is skipped by R040, and the two equal entries after it are reported one
        // by one: repeats are not merged.
        p->identifiers = {bad_9907, bad, bad};
        p->legal_registration = bad;
    }
    inv.payee = invoice::Payee{.identifier = bad, .legal_registration = bad};
    // Holds the same bad number, but a VAT identifier has no scheme, so the scan passes over it.
    inv.tax_representative = invoice::TaxRepresentative{.vat_identifier = "4000001000006"};
    const std::string r040 = "PEPPOL-COMMON-R040";
    EXPECT_EQ(run(inv, COMMON_R040), (std::vector<Want>{{r040, "BG-4/BT-29"},
                                                       {r040, "BG-4/BT-29"},
                                                       {r040, "BG-4/BT-30"},
                                                       {r040, "BG-4/BT-34"},
                                                       {r040, "BG-7/BT-46"},
                                                       {r040, "BG-7/BT-46"},
                                                       {r040, "BG-7/BT-47"},
                                                       {r040, "BG-7/BT-49"},
                                                       {r040, "BG-10/BT-60"},
                                                       {r040, "BG-10/BT-61"}}));
    // the withdrawn 9907 is looked at only in electronic addresses
    EXPECT_EQ(run(inv, COMMON_R046), std::vector<Want>{});
    // The same content that was ignored among the identifiers is reported once it stands in an
    // electronic address.
    inv.buyer.electronic_address = bad_9907;
    EXPECT_EQ(run(inv, COMMON_R046),
              (std::vector<Want>{{"PEPPOL-COMMON-R046", "BG-7/BT-49", {}, {}, {}, Severity::warning}}));
}

}  // namespace
}  // namespace belvarn::validation::rules::peppol
