/*
 * Checks a family of invoice rules by running them on sample invoices and comparing the outcome as
 * sorted text labels. The unchanged sample must give no finding, so whatever a table case reports
 * comes from the one change that case makes. Each case carries the full list of labels it expects,
 * which makes an extra finding fail as surely as a lost one. A second invoice with the optional
 * groups filled shows that the checks also accept valid content when there is something to look
 * at. The remaining tests pin the rule lists themselves: their order, their metadata, the records
 * that never report, and the severity of the single warning.
 */
#include "core/validation/rules/structural/structural.hpp"

#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::structural {
namespace {

using namespace invoice;
using testing::amt;
using testing::day;
using testing::dec;
using testing::sample_invoice;

// Joins the three lists in a fixed order, 55 + 16 + 21 = 92 records. Nothing removes duplicates
// here; a rule held by two lists would run twice, which the test on the lists catches through its
// set of ids.
std::vector<const Rule*> all_rules() {
    std::vector<const Rule*> out(CHECKED.begin(), CHECKED.end());
    out.insert(out.end(), STRUCTURAL_BY_TYPE.begin(), STRUCTURAL_BY_TYPE.end());
    out.insert(out.end(), DECIMAL_PLACES.begin(), DECIMAL_PLACES.end());
    return out;
}

// "RULE PATH", then " [hint]" when there is one; sorted, so a case lists its findings in any order.
// No finding of this family carries a detail.
std::vector<std::string> findings_of(const Invoice& inv, std::span<const Rule* const> rules) {
    const ValidationReport r = validate_with_all(inv, rules);
    std::vector<std::string> out;
    for (const Finding& f : r.findings) {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A
        // finding with a detail therefore fails the test, yet its label is still built and
        // compared.
        EXPECT_FALSE(f.detail) << f.rule;
        std::string label = f.rule + " " + bt::to_string(f.path);
        // The hint is part of the label, so a case must quote its wording exactly, and a hint
        // where none is expected fails the comparison too.
        if (f.hint) label += " [" + *f.hint + "]";
        out.push_back(std::move(label));
    }
    // Sorting keeps equal labels. A rule that reports twice at one path must therefore be listed
    // twice by the case.
    std::ranges::sort(out);
    return out;
}

// Runs the complete set, so a change made to provoke one rule also shows every other rule of the
// family that it sets off.
std::vector<std::string> findings_of(const Invoice& inv) { return findings_of(inv, all_rules()); }

// One change to the sample invoice and the findings it must give, in any order.
struct Mutation {
    // Put into the failure trace, since all cases of a table go through the same assertion.
    std::string_view name;
    // A plain function pointer: the lambdas of the tables capture nothing, and their leading +
    // turns them into this type.
    void (*mutate)(Invoice&);
    // Complete, not a selection; an empty list states that the change must pass all the rules.
    std::vector<std::string> want;
};

// Runs each case on a fresh sample, so no change leaks into the next one. The expected labels are
// copied before sorting because the cases are const, which lets a table list them in whatever
// order reads best.
void expect_findings(std::span<const Mutation> cases) {
    for (const Mutation& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice inv = sample_invoice();
        c.mutate(inv);
        std::vector<std::string> want = c.want;
        std::ranges::sort(want);
        EXPECT_EQ(findings_of(inv), want);
    }
}

// Returns views of the text held by the records, so the records have to outlive the result.
std::vector<std::string_view> ids(std::span<const Rule* const> rules) {
    std::vector<std::string_view> out;
    for (const Rule* r : rules) out.push_back(r->id);
    return out;
}

// Copies the first line of the sample and replaces only its id. A line added this way brings no
// findings of its own, and a case can then spoil one term of it.
InvoiceLine plain_line(std::string id) {
    InvoiceLine line = sample_invoice().lines.front();
    line.id = std::move(id);
    return line;
}

// Every optional group and term this family looks at, filled with values it accepts.
Invoice kitchen_sink() {
    Invoice inv = sample_invoice();
    inv.vat_accounting_currency = "USD";
    // An accounting currency calls for this total: BR-53 reports when the currency is there
    // without it.
    inv.totals.vat_total_accounting = amt("20.50");
    inv.vat_point_date_code = "35";  // the date itself would break BR-CO-03
    inv.object_identifier = Identifier{.content = "OBJ-1", .scheme = "AAA"};
    inv.notes = {InvoiceNote{.subject_code = "AAI", .note = "Danke"}, InvoiceNote::make("no subject")};
    inv.preceding_invoices = {PrecedingInvoice{.reference = "INV-2023-099", .issue_date = day("2023-12-01")}};

    Party& s = inv.seller;
    s.trading_name = "Lieferant";
    // SEPA is accepted as an identifier scheme for the seller and the payee but not for the buyer,
    // which is why the buyer below gets 0088 only. The last entry has no scheme at all, which is
    // accepted as well.
    s.identifiers = {Identifier{.content = "DE98ZZZ09999999999", .scheme = "SEPA"},
                     Identifier{.content = "4000001000005", .scheme = "0088"}, Identifier{.content = "L-7"}};
    s.legal_registration = Identifier{.content = "HRB 12345", .scheme = "0002"};
    s.tax_registration = "12/345/67890";
    s.additional_legal_information = "Sitz Berlin";
    s.address.line2 = "Hinterhaus";
    s.address.line3 = "3. OG";
    s.address.subdivision = "BE";

    Party& b = inv.buyer;
    b.trading_name = "Kunde";
    b.identifiers = {Identifier{.content = "4000001000012", .scheme = "0088"}, Identifier{.content = "K-1"}};
    b.legal_registration = Identifier{.content = "HRB 999", .scheme = "0002"};
    // Lower case on purpose: the country prefix of a VAT identifier is matched without regard to
    // case, and el passes as the Greek prefix.
    b.vat_identifier = "el123456789";
    b.electronic_address = Identifier{.content = "4000001000012", .scheme = "0088"};
    b.contact = Contact{.name = "Max", .phone = "040 1", .email = "max@kunde.example"};

    inv.payee = Payee{.name = "Factoring AG",
                      .identifier = Identifier{.content = "DE98ZZZ09999999998", .scheme = "SEPA"},
                      .legal_registration = Identifier{.content = "HRB 1", .scheme = "0002"}};
    inv.tax_representative = TaxRepresentative{
        .name = "Steuer Vertreter", .vat_identifier = "ATU12345678", .address = PostalAddress{.city = "Wien", .country = "AT"}};
    // The date and the country also serve the K group added further down, which needs a delivery
    // date or an invoicing period, and a deliver-to country.
    inv.delivery = Delivery{.party_name = "Lager Nord",
                            .location = Identifier{.content = "4000001000029", .scheme = "0088"},
                            .date = day("2024-01-10"),
                            .address = PostalAddress{.line1 = "Kai 5", .city = "Wien", .country = "AT"}};
    inv.invoicing_period = Period{.start = day("2024-01-01"), .end = day("2024-01-31")};
    inv.payment->means_text = "SEPA credit transfer";
    inv.payment->remittance_information = "INV-2024-001";
    // std::get throws if the sample holds another kind of payment means. The new transfer has an
    // account identifier, as BR-50 reports each transfer without one.
    std::get<std::vector<CreditTransfer>>(*inv.payment->means)
        .push_back(CreditTransfer{.account_identifier = "AT611904300234573201", .account_name = "L", .provider_identifier = "BKAUATWW"});

    // One allowance gives reason and code, the other a code alone; either is enough for the rules
    // that demand a reason.
    inv.allowances = {DocumentAllowanceCharge{.amount = amt("5.00"), .vat = LineVat{.category = "S", .rate = Percentage{dec("19")}},
                                              .reason = "Rabatt", .reason_code = "95"},
                      DocumentAllowanceCharge{.amount = amt("1.00"), .vat = LineVat{.category = "S", .rate = Percentage{dec("19")}},
                                              .reason_code = "100"}};
    // Charges have a code list of their own. FC passes here, while 95, valid for an allowance,
    // would be reported by BR-CL-20.
    inv.charges = {DocumentAllowanceCharge{.amount = amt("5.00"), .vat = LineVat{.category = "S", .rate = Percentage{dec("19")}},
                                           .reason = "Fracht", .reason_code = "FC"}};
    // Category K brings the intra-community rules BR-IC-11 and BR-IC-12 into play, which stay
    // silent for the other groups. The exemption code is in lower case because that list, unlike
    // the currency or country codes, is matched in either case.
    inv.vat_breakdown.push_back(VatBreakdown{.taxable_amount = amt("0.00"), .tax_amount = amt("0.00"), .category = "K",
                                             .rate = Percentage{dec("0")}, .exemption_reason = "Intra-community supply",
                                             .exemption_reason_code = "vatex-eu-ic"});

    // One byte of content is enough, since the rule on attachments goes by the mime code given
    // here. That code must match in case: application/PDF would be reported.
    auto doc = attachment::Attachment::make({std::byte{0x25}}, "application/pdf", "timesheet.pdf");
    inv.attachments = {SupportingDocument{.reference = "TS-1", .description = "Stunden", .uri = "https://x.example/ts",
                                          .attachment = *doc},
                       SupportingDocument{.reference = "TS-2"}};

    InvoiceLine& line = inv.lines.front();
    line.note = "Zeile";
    line.order_line_reference = "PO-1/1";
    line.accounting_reference = "4711";
    line.object_identifier = Identifier{.content = "OBJ-L", .scheme = "ABZ"};
    // An end date without a start is a valid period; BR-CO-20 reports only when both are absent.
    line.period = Period{.end = day("2024-01-31")};
    // The second entry has an empty reason, which counts as none, and passes on the strength of
    // its code.
    line.allowances = {LineAllowanceCharge{.amount = amt("1.00"), .reason = "Rabatt"},
                       LineAllowanceCharge{.amount = amt("1.00"), .reason = "", .reason_code = "95"}};
    line.charges = {LineAllowanceCharge{.amount = amt("1.00"), .reason_code = "FC"}};
    line.item.description = "Edelstahl";
    line.item.seller_identifier = "S-1";
    line.item.buyer_identifier = "B-1";
    line.item.standard_identifier = Identifier{.content = "4012345000009", .scheme = "0160"};
    line.item.classification_identifiers = {Identifier{.content = "12345", .scheme = "STI", .scheme_version = "1"}};
    line.item.origin_country = "DE";
    line.item.attributes = {ItemAttribute{.name = "Farbe", .value = "blau"}};
    return inv;
}

// Compares whole lists, so adding, removing or moving a record means editing the expected ids
// here. The totals 41 and 92 used in this and later tests depend on the same lists.
TEST(StructuralRules, ListsHoldTheRecordsInRunOrder) {
    EXPECT_EQ(ids(CHECKED),
              (std::vector<std::string_view>{
                  "BR-CL-05", "BR-CL-07", "BR-CL-08", "BR-CO-05", "BR-CO-06", "BR-CO-07", "BR-CO-08", "BR-17",
                  "BR-18",    "BR-19",    "BR-20",    "BR-33",    "BR-38",    "BR-42",    "BR-44",    "BR-50",
                  "BR-54",    "BR-56",    "BR-CL-10", "BR-CL-11", "BR-CL-13", "BR-CL-15", "BR-CL-21", "BR-CL-24",
                  "BR-CL-25", "BR-CL-26", "BR-CO-20", "BR-IC-11", "BR-IC-12", "BR-08",    "BR-10",    "BR-49",
                  "BR-51",    "BR-52",    "BR-53",    "BR-55",    "BR-57",    "BR-61",    "BR-62",    "BR-63",
                  "BR-64",    "BR-65",    "BR-CL-06", "BR-CL-14", "BR-CL-16", "BR-CL-19", "BR-CL-20", "BR-CL-22",
                  "BR-CO-03", "BR-CO-09", "BR-CO-21", "BR-CO-22", "BR-CO-23", "BR-CO-24", "BR-CO-26"}));
    EXPECT_EQ(ids(STRUCTURAL_BY_TYPE), (std::vector<std::string_view>{"BR-CL-03", "BR-12", "BR-13", "BR-14", "BR-15",
                                                                       "BR-22", "BR-24", "BR-26", "BR-31", "BR-32",
                                                                       "BR-36", "BR-37", "BR-41", "BR-43", "BR-45",
                                                                       "BR-46"}));
    EXPECT_EQ(ids(DECIMAL_PLACES),
              (std::vector<std::string_view>{"BR-DEC-01", "BR-DEC-02", "BR-DEC-05", "BR-DEC-06", "BR-DEC-09",
                                             "BR-DEC-10", "BR-DEC-11", "BR-DEC-12", "BR-DEC-13", "BR-DEC-14",
                                             "BR-DEC-15", "BR-DEC-16", "BR-DEC-17", "BR-DEC-18", "BR-DEC-19",
                                             "BR-DEC-20", "BR-DEC-23", "BR-DEC-24", "BR-DEC-25", "BR-DEC-27",
                                             "BR-DEC-28"}));

    // The code-list rules come from the artefacts alone; only BR-51 warns.
    const std::set<std::string_view> artefact_only{"BR-CL-05", "BR-CL-06", "BR-CL-07", "BR-CL-08", "BR-CL-10",
                                                   "BR-CL-11", "BR-CL-13", "BR-CL-14", "BR-CL-15", "BR-CL-16",
                                                   "BR-CL-19", "BR-CL-20", "BR-CL-21", "BR-CL-22", "BR-CL-24",
                                                   "BR-CL-25", "BR-CL-26"};
    // Counts the records that point to the shared check which never reports.
    std::size_t silent = 0;
    std::set<std::string_view> seen;
    for (const Rule* r : all_rules()) {
        SCOPED_TRACE(r->id);
        // insert gives false in second when the id is already there, so a rule listed twice fails
        // at its second appearance.
        EXPECT_TRUE(seen.insert(r->id).second);
        // Fatal, unlike the assertions around it: a record without a check function ends the test
        // at once.
        ASSERT_NE(r->check, nullptr);
        EXPECT_FALSE(r->text.empty());
        // The set decides, not the prefix of the id. BR-CL-03 looks like the other code-list rules
        // but is not in the set, so it must name both the standard and the artefact as its basis.
        EXPECT_EQ(r->basis, artefact_only.contains(r->id) ? Basis::artefact : Basis::standard_and_artefact);
        EXPECT_EQ(r->severity, r->id == "BR-51" ? Severity::warning : Severity::fatal);
        if (r->check == check::silent) ++silent;
    }
    EXPECT_EQ(silent, 41u);  // BR-CO-05 to BR-CO-08, the sixteen held by type, the 21 decimal-place rules

    // Paired records run one check and name the terms of their own rule.
    EXPECT_EQ(BR_42.check, BR_CO_23.check);
    // Sharing a check does not mean sharing terms: BR-42 names one term, while BR-CO-23 names two
    // for the same test.
    EXPECT_EQ(BR_42.terms.size(), 1u);
    EXPECT_EQ(BR_CO_23.terms.size(), 2u);
}

// The baseline for the tables below. If the sample itself broke a rule, that finding would turn up
// in every case and fail them all.
TEST(StructuralRules, SampleInvoiceGivesNothing) { EXPECT_EQ(findings_of(sample_invoice()), std::vector<std::string>{}); }

// Complements the bare sample, where a check may stay quiet merely because its group is absent.
// Here the groups are present, so silence means that their content was accepted.
TEST(StructuralRules, KitchenSinkGivesNothing) {
    const ValidationReport r = validate_with_all(kitchen_sink(), all_rules());
    // 55 checked records, 16 held by type and 21 on decimal places. Rules with the silent check
    // are counted too.
    EXPECT_EQ(r.rules_checked, 92u);
    EXPECT_EQ(findings_of(kitchen_sink()), std::vector<std::string>{});
}

// What the model's types hold, or nobody examines, never reports, even on an invoice
// whose required texts are all empty and whose reason codes contradict their reasons;
// each of these records still counts as checked.
TEST(StructuralRules, RecordsWithoutCheckStaySilentAndCount) {
    // 4 + 16 + 21 = 41 records, the same number that the test on the lists finds by comparing
    // check pointers.
    std::vector<const Rule*> quiet{&BR_CO_05, &BR_CO_06, &BR_CO_07, &BR_CO_08};
    quiet.insert(quiet.end(), STRUCTURAL_BY_TYPE.begin(), STRUCTURAL_BY_TYPE.end());
    quiet.insert(quiet.end(), DECIMAL_PLACES.begin(), DECIMAL_PLACES.end());

    // Built from default values instead of the sample, so required texts are empty. With the full
    // set this invoice would give findings; with the quiet records it must give none.
    Invoice hollow;
    hollow.allowances = {DocumentAllowanceCharge{.reason = "Fracht", .reason_code = "95"}};  // a charge reason
    hollow.charges = {DocumentAllowanceCharge{}};
    hollow.vat_breakdown = {VatBreakdown{}};
    hollow.lines = {InvoiceLine{}};
    // The same contradiction on a line, the other way round: a discount reason beside the code
    // that the filled invoice uses for freight.
    hollow.lines[0].allowances = {LineAllowanceCharge{.reason = "Rabatt", .reason_code = "FC"}};
    hollow.lines[0].charges = {LineAllowanceCharge{}};

    // Three extremes: groups present but hollow, groups filled with valid content, and no groups
    // at all. The braced list copies the invoices and lives until the loop ends, so the reference
    // stays valid.
    for (const Invoice& inv : {hollow, kitchen_sink(), Invoice{}}) {
        const ValidationReport r = validate_with_all(inv, quiet);
        // A silent rule must not vanish from the total, as the report states how many rules were
        // run and not how many could have found something.
        EXPECT_EQ(r.rules_checked, 41u);
        EXPECT_TRUE(r.findings.empty());
    }
}

// Covers the pairs BR-33 and BR-CO-21, BR-38 and BR-CO-22, BR-42 and BR-CO-23, BR-44 and BR-CO-24.
// A missing reason is reported once under each id of its pair, at the same path, and neither
// suppresses the other.
TEST(StructuralRules, PairedRulesReportOneElementTwice) {
    const Mutation cases[] = {
        {"document allowance at 1 without reason",
         +[](Invoice& inv) {
             // Indices in paths start at 0. The first allowance passes through its code alone, so
             // the finding belongs to the second, BG-20[1].
             inv.allowances = {DocumentAllowanceCharge{.reason_code = "95"}, DocumentAllowanceCharge{}};
         },
         {"BR-33 BG-20[1]/BT-97", "BR-CO-21 BG-20[1]/BT-97"}},
        {"document charge with an empty reason",
         +[](Invoice& inv) { inv.charges = {DocumentAllowanceCharge{.reason = ""}}; },
         {"BR-38 BG-21[0]/BT-104", "BR-CO-22 BG-21[0]/BT-104"}},
        {"two line allowances without reason on the line at 3",
         +[](Invoice& inv) {
             // Three added lines make sure that index 3 exists, which shows that the path carries
             // the position of the line and not its id.
             for (const char* id : {"2", "3", "4"}) inv.lines.push_back(plain_line(id));
             // Two of the three allowances lack a reason, the first by absence and the third by an
             // empty text. The path names the line but not the allowance, so the two give equal
             // labels: 2 allowances times 2 rules makes 4 findings.
             inv.lines[3].allowances = {LineAllowanceCharge{}, LineAllowanceCharge{.reason = "Rabatt"},
                                        LineAllowanceCharge{.reason = ""}};
         },
         {"BR-42 BG-25[3]/BT-139", "BR-42 BG-25[3]/BT-139", "BR-CO-23 BG-25[3]/BT-139",
          "BR-CO-23 BG-25[3]/BT-139"}},
        {"line charge without reason",
         +[](Invoice& inv) { inv.lines[0].charges = {LineAllowanceCharge{}}; },
         {"BR-44 BG-25[0]/BT-144", "BR-CO-24 BG-25[0]/BT-144"}},
    };
    expect_findings(cases);
}

TEST(StructuralRules, ReportsExactlyWhatEachMutationBreaks) {
    // Blank and empty are not treated alike throughout, and the cases fix which rule does what. In
    // addresses, tabs and no-break spaces count as blank, so a city made of them leaves BR-08
    // without an address. A payee name of one space, by contrast, satisfies BR-17, which reports
    // just an absent or empty name.
    const Mutation cases[] = {
        // ---- addresses and parties ----
        {"seller address holding only a blank city",
         +[](Invoice& inv) { inv.seller.address = PostalAddress{.city = " \t\u00a0"}; },
         {"BR-08 BG-4"}},
        {"seller address holding only a country",
         +[](Invoice& inv) { inv.seller.address = PostalAddress{.country = "DE"}; },
         {}},
        {"buyer address of blanks, the country included",
         +[](Invoice& inv) { inv.buyer.address = PostalAddress{.line1 = "", .country = " "}; },
         {"BR-10 BG-7"}},
        {"payee with an empty name", +[](Invoice& inv) { inv.payee = Payee{.name = ""}; }, {"BR-17 BG-10/BT-59"}},
        {"payee without name", +[](Invoice& inv) { inv.payee = Payee{}; }, {"BR-17 BG-10/BT-59"}},
        {"payee named with a blank", +[](Invoice& inv) { inv.payee = Payee{.name = " "}; }, {}},
        {"bare tax representative",
         +[](Invoice& inv) { inv.tax_representative = TaxRepresentative{}; },
         {"BR-18 BG-11/BT-62", "BR-19 BG-11", "BR-20 BG-11/BT-69", "BR-56 BG-11/BT-63"}},
        {"tax representative with an empty VAT identifier and no country",
         +[](Invoice& inv) {
             // An empty VAT identifier breaks two rules: BR-56 treats it as missing, and BR-CO-09
             // finds no country prefix. The bare representative above has none at all, so BR-CO-09
             // has nothing to examine there. The city is enough to keep BR-19 quiet about the
             // address.
             inv.tax_representative =
                 TaxRepresentative{.name = "Rep", .vat_identifier = "", .address = PostalAddress{.city = "Wien"}};
         },
         {"BR-20 BG-11/BT-69", "BR-56 BG-11/BT-63", "BR-CO-09 BG-11/BT-63"}},
        {"tax representative VAT identifier without a country prefix",
         +[](Invoice& inv) {
             // Name and country are filled in so that the prefix QQ is the sole thing left to
             // report.
             inv.tax_representative = TaxRepresentative{
                 .name = "Rep", .vat_identifier = "QQ123", .address = PostalAddress{.country = "AT"}};
         },
         {"BR-CO-09 BG-11/BT-63"}},
        {"deliver-to address without country",
         +[](Invoice& inv) { inv.delivery = Delivery{.address = PostalAddress{.city = "Graz"}}; },
         {"BR-57 BG-13/BT-80"}},
        {"delivery without deliver-to address", +[](Invoice& inv) { inv.delivery = Delivery{.party_name = "Lager"}; }, {}},
        {"electronic addresses without scheme",
         +[](Invoice& inv) {
             // An absent scheme is a matter for BR-62 and BR-63. A scheme that is present but
             // empty goes to BR-CL-25 instead, as a later case shows, so the two states must be
             // kept apart.
             inv.seller.electronic_address->scheme.reset();
             inv.buyer.electronic_address->scheme.reset();
         },
         {"BR-62 BG-4/BT-34", "BR-63 BG-7/BT-49"}},
        {"seller identified by nothing", +[](Invoice& inv) { inv.seller.vat_identifier.reset(); }, {"BR-CO-26 BG-4"}},
        {"seller identified by a legal registration alone",
         +[](Invoice& inv) {
             // BR-CO-26 wants one of three: a VAT identifier, a legal registration or a seller
             // identifier. Removing the first leaves the registration to carry the rule alone, and
             // it needs no scheme for that.
             inv.seller.vat_identifier.reset();
             inv.seller.legal_registration = Identifier{.content = "HRB 1"};
         },
         {}},
        {"seller identified by an identifier without scheme alone",
         +[](Invoice& inv) {
             inv.seller.vat_identifier.reset();
             inv.seller.identifiers = {Identifier{.content = "L-1"}};
         },
         {}},
        {"seller VAT identifier present but empty",
         +[](Invoice& inv) { inv.seller.vat_identifier = ""; },
         {"BR-CO-09 BG-4/BT-31"}},
        {"VAT identifiers EL and GR",
         +[](Invoice& inv) {
             // Greece is accepted under both prefixes, EL and its ISO country code GR.
             inv.seller.vat_identifier = "EL123456789";
             inv.buyer.vat_identifier = "GR123456789";
         },
         {}},
        {"VAT identifiers el and de", +[](Invoice& inv) {
             inv.seller.vat_identifier = "el123456789";
             inv.buyer.vat_identifier = "de123456789";
         },
         {}},
        {"VAT identifier of one character, and one with a non-ASCII prefix",
         +[](Invoice& inv) {
             // One character is too short to hold a prefix, and the check must cope with that
             // length. In UTF-8 the Ä alone takes two bytes, so cutting off the first two bytes
             // gives no letters of a country code.
             inv.seller.vat_identifier = "D";
             inv.buyer.vat_identifier = "ÄT123";
         },
         {"BR-CO-09 BG-4/BT-31", "BR-CO-09 BG-7/BT-48"}},
        {"VAT identifier with a leading space", +[](Invoice& inv) { inv.seller.vat_identifier = " DE123"; },
         {"BR-CO-09 BG-4/BT-31"}},
        {"supporting documents with blank references",
         +[](Invoice& inv) {
             // BR-52 counts a single space as no reference, unlike the payee name above. The path
             // has no index for documents, hence two equal labels for the first and the third.
             inv.attachments = {SupportingDocument{.reference = ""}, SupportingDocument{.reference = "A-1"},
                                SupportingDocument{.reference = " "}};
         },
         {"BR-52 BT-122", "BR-52 BT-122"}},
        {"preceding invoice with a blank reference",
         +[](Invoice& inv) { inv.preceding_invoices = {PrecedingInvoice{.reference = "\n"}}; },
         {"BR-55 BT-25"}},

        // ---- allowances, charges, lines and items ----
        {"document allowance with an empty reason and a code",
         +[](Invoice& inv) { inv.allowances = {DocumentAllowanceCharge{.reason = "", .reason_code = "95"}}; },
         {}},
        {"document allowance with a blank reason",  // only an empty reason counts as none
         +[](Invoice& inv) { inv.allowances = {DocumentAllowanceCharge{.reason = " "}}; },
         {}},
        {"item attributes lacking a name or a value",
         +[](Invoice& inv) {
             // Either half missing is enough: the first attribute has no value, the second an
             // empty name. The third is complete and adds nothing, so the line gives two findings.
             inv.lines[0].item.attributes = {ItemAttribute{.name = "Farbe"}, ItemAttribute{.name = "", .value = "x"},
                                             ItemAttribute{.name = "Größe", .value = "M"}};
         },
         {"BR-54 BG-25[0]/BT-160", "BR-54 BG-25[0]/BT-160"}},
        {"item standard identifier without scheme",
         +[](Invoice& inv) { inv.lines[0].item.standard_identifier = Identifier{.content = "4012345000009"}; },
         {"BR-64 BG-25[0]/BT-157"}},
        {"two item classifications without scheme on the second line",
         +[](Invoice& inv) {
             // Two classifications lack a scheme, yet one finding is expected: BR-65 reports once
             // for the line. BR-CL-13, which judges schemes that are present, reports each bad one
             // separately.
             inv.lines.push_back(plain_line("2"));
             inv.lines[1].item.classification_identifiers = {Identifier{.content = "1"}, Identifier{.content = "2"}};
         },
         {"BR-65 BG-25[1]/BT-158"}},
        {"line period with neither date", +[](Invoice& inv) { inv.lines[0].period = Period{}; },
         {"BR-CO-20 BG-25[0]/BT-134"}},
        {"line period with an end date only",
         +[](Invoice& inv) { inv.lines[0].period = Period{.end = day("2024-01-31")}; },
         {}},

        // ---- payment instructions ----
        {"payment means code absent", +[](Invoice& inv) { inv.payment->means_code.reset(); }, {"BR-49 BG-16/BT-81"}},
        {"payment means code blank", +[](Invoice& inv) { inv.payment->means_code = " "; }, {"BR-49 BG-16/BT-81"}},
        {"code 30, first credit transfer without account, second with one",
         +[](Invoice& inv) {
             // BR-50 reports the transfer without an account. BR-61 reports as well although the
             // second transfer has one, because it goes by the first transfer of the list.
             inv.payment->means_code = "30";
             inv.payment->means = PaymentMeans{std::vector<CreditTransfer>{
                 CreditTransfer{.account_name = "L"}, CreditTransfer{.account_identifier = "DE89370400440532013000"}}};
         },
         {"BR-50 BG-16/BT-84", "BR-61 BG-16/BT-84"}},
        {"code 58, second credit transfer with an empty account",
         +[](Invoice& inv) {
             // The reverse of the case above: the first transfer keeps its account, which
             // satisfies BR-61, and the empty account of the second is left to BR-50. The code 58
             // comes from the sample.
             std::get<std::vector<CreditTransfer>>(*inv.payment->means).push_back(CreditTransfer{.account_identifier = ""});
         },
         {"BR-50 BG-16/BT-84"}},
        {"code 58 with an empty list of credit transfers",
         +[](Invoice& inv) { inv.payment->means = PaymentMeans{std::vector<CreditTransfer>{}}; },
         {"BR-61 BG-16/BT-84"}},
        {"code 58 without payment means", +[](Invoice& inv) { inv.payment->means.reset(); }, {"BR-61 BG-16/BT-84"}},
        {"code 30 with a card masked to six and four digits",
         +[](Invoice& inv) {
             // Six and four visible digits make ten, which BR-51 accepts. What remains is BR-61,
             // since code 30 asks for a credit transfer and a card is none.
             inv.payment->means_code = "30";
             inv.payment->means = PaymentMeans{PaymentCard{.primary_account_number = "123456******1234"}};
         },
         {"BR-61 BG-16/BT-84"}},
        {"card showing its first eight and last four digits",
         +[](Invoice& inv) {
             // Eight and four visible digits make twelve, more than the ten accepted above, so
             // masking the middle does not help. Code 48 keeps BR-61 out of the result.
             inv.payment->means_code = "48";
             inv.payment->means = PaymentMeans{PaymentCard{.primary_account_number = "12345678****1234"}};
         },
         {"BR-51 BG-16/BT-87"}},
        {"full card number in groups",
         +[](Invoice& inv) {
             // The spaces between the groups must not hide the number: all sixteen digits are
             // visible.
             inv.payment->means_code = "48";
             inv.payment->means = PaymentMeans{PaymentCard{.primary_account_number = "1234 5678 9012 3456"}};
         },
         {"BR-51 BG-16/BT-87"}},
        {"code 31 with an account-less transfer",
         +[](Invoice& inv) {
             // BR-50 looks at the transfers whatever this code says, while BR-61 applies to codes
             // 30 and 58 in these cases and stays silent for 31.
             inv.payment->means_code = "31";
             inv.payment->means = PaymentMeans{std::vector<CreditTransfer>{CreditTransfer{}}};
         },
         {"BR-50 BG-16/BT-84"}},
        {"code 58 with a direct debit",
         +[](Invoice& inv) { inv.payment->means = PaymentMeans{DirectDebit{.mandate_reference = "M-1"}}; },
         {"BR-61 BG-16/BT-84"}},
        {"no payment instructions at all", +[](Invoice& inv) { inv.payment.reset(); }, {}},

        // ---- dates, currencies and intra-community supply ----
        {"VAT accounting currency without its VAT total",
         +[](Invoice& inv) { inv.vat_accounting_currency = "USD"; },
         {"BR-53 BG-22/BT-111"}},
        {"VAT point date and its code",
         +[](Invoice& inv) {
             // The two exclude each other. Both values are acceptable alone, so the single finding
             // is about their being together, and it is placed at the date.
             inv.vat_point_date = day("2024-01-15");
             inv.vat_point_date_code = "3";
         },
         {"BR-CO-03 BT-7"}},
        {"K group without delivery date or period, nor deliver-to country",
         +[](Invoice& inv) { inv.vat_breakdown.push_back(VatBreakdown{.category = "K"}); },
         {"BR-IC-11 BG-13/BT-72", "BR-IC-12 BG-13/BT-80"}},
        {"K group with a delivery date but no deliver-to address",
         +[](Invoice& inv) {
             // The delivery date answers BR-IC-11, and BR-IC-12 still misses the country because
             // no deliver-to address is given.
             inv.vat_breakdown.push_back(VatBreakdown{.category = "K"});
             inv.delivery = Delivery{.date = day("2024-01-10")};
         },
         {"BR-IC-12 BG-13/BT-80"}},
        {"K group with an invoicing period of an end date and a deliver-to country",
         +[](Invoice& inv) {
             inv.vat_breakdown.push_back(VatBreakdown{.category = "K"});
             // An end date alone makes the period count for BR-IC-11, so no delivery date is
             // needed.
             inv.invoicing_period = Period{.end = day("2024-01-31")};
             inv.delivery = Delivery{.address = PostalAddress{.country = "AT"}};
         },
         {}},
        {"K group with an empty invoicing period",
         +[](Invoice& inv) {
             inv.vat_breakdown.push_back(VatBreakdown{.category = "K"});
             // A period that exists but holds neither date does not stand in for the delivery
             // date. The country is supplied below to leave BR-IC-11 as the one finding.
             inv.invoicing_period = Period{};
             inv.delivery = Delivery{.address = PostalAddress{.country = "AT"}};
         },
         {"BR-IC-11 BG-13/BT-72"}},
        {"a group of category k, lower case, is no K group",
         +[](Invoice& inv) { inv.vat_breakdown.push_back(VatBreakdown{.category = "k"}); },
         {}},

        // ---- code lists ----
        {"VAT accounting currency in lower case",
         +[](Invoice& inv) {
             inv.vat_accounting_currency = "usd";
             // Keeps BR-53 out of the result, which reports an accounting currency without this
             // total.
             inv.totals.vat_total_accounting = amt("20.00");
         },
         {"BR-CL-05 BT-6"}},
        {"blank VAT accounting currency",
         +[](Invoice& inv) {
             // BR-CL-05 passes over a blank code, although it reports a known code in the wrong
             // case.
             inv.vat_accounting_currency = " ";
             inv.totals.vat_total_accounting = amt("20.00");
         },
         {}},
        {"VAT point date code with a leading space", +[](Invoice& inv) { inv.vat_point_date_code = " 3"; },
         {"BR-CL-06 BT-8"}},
        {"object identifiers with unknown and empty schemes",
         +[](Invoice& inv) {
             // Three states of the scheme: unknown is reported, absent on the first line is fine,
             // and present but empty on the second line is reported.
             inv.object_identifier = Identifier{.content = "O", .scheme = "XYZ"};
             inv.lines.push_back(plain_line("2"));
             inv.lines[0].object_identifier = Identifier{.content = "O"};
             inv.lines[1].object_identifier = Identifier{.content = "O", .scheme = ""};
         },
         {"BR-CL-07 BT-18", "BR-CL-07 BG-25[1]/BT-128"}},
        {"note subject codes",
         +[](Invoice& inv) {
             // Only the second code is reported: the list is case-sensitive, and a blank code or a
             // note without one is passed over.
             inv.notes = {InvoiceNote{.subject_code = "AAI"}, InvoiceNote{.subject_code = "aai"},
                          InvoiceNote{.subject_code = " "}, InvoiceNote::make("x")};
         },
         {"BR-CL-08 BT-21"}},
        {"SEPA scheme for the seller and the payee, not for the buyer",
         +[](Invoice& inv) {
             // The same identifier for three parties. Only the buyer is reported, so the exception
             // for SEPA depends on who holds the identifier.
             inv.seller.identifiers = {Identifier{.content = "C", .scheme = "SEPA"}};
             inv.buyer.identifiers = {Identifier{.content = "C", .scheme = "SEPA"}};
             inv.payee = Payee{.name = "P", .identifier = Identifier{.content = "C", .scheme = "SEPA"}};
         },
         {"BR-CL-10 BG-7"}},
        {"identifier schemes outside ICD",
         +[](Invoice& inv) {
             // The exception for SEPA is exact, so lower case fails even for the seller. With 9999
             // that makes two equal labels at BG-4, while the identifier without a scheme is
             // skipped. An empty scheme counts as present and fails for the payee.
             inv.seller.identifiers = {Identifier{.content = "1", .scheme = "9999"}, Identifier{.content = "2"},
                                       Identifier{.content = "3", .scheme = "sepa"}};
             inv.buyer.identifiers = {Identifier{.content = "4", .scheme = "0088"}};
             inv.payee = Payee{.name = "P", .identifier = Identifier{.content = "5", .scheme = ""}};
         },
         {"BR-CL-10 BG-4", "BR-CL-10 BG-4", "BR-CL-10 BG-10/BT-60"}},
        {"registration schemes outside ICD",
         +[](Invoice& inv) {
             inv.seller.legal_registration = Identifier{.content = "1", .scheme = "0002"};
             // SEPA is no registration scheme; it is refused here just like the unknown X of the
             // payee.
             inv.buyer.legal_registration = Identifier{.content = "2", .scheme = "SEPA"};
             inv.payee = Payee{.name = "P", .legal_registration = Identifier{.content = "3", .scheme = "X"}};
         },
         {"BR-CL-11 BG-7", "BR-CL-11 BG-10/BT-61"}},
        {"item classification schemes",
         +[](Invoice& inv) {
             // Case matters here as well: STI passes, and both sti and XX are reported at the path
             // of the line, which does not number the classifications.
             inv.lines[0].item.classification_identifiers = {Identifier{.content = "1", .scheme = "STI"},
                                                             Identifier{.content = "2", .scheme = "sti"},
                                                             Identifier{.content = "3", .scheme = "XX"}};
         },
         {"BR-CL-13 BG-25[0]/BT-158", "BR-CL-13 BG-25[0]/BT-158"}},
        {"party country codes",
         +[](Invoice& inv) {
             // Country codes must match in case, in contrast to the prefix of a VAT identifier,
             // where de is accepted.
             inv.seller.address.country = "de";
             inv.buyer.address.country = "D";
         },
         {"BR-CL-14 BG-4/BT-40", "BR-CL-14 BG-7/BT-55"}},
        {"origin country of three letters", +[](Invoice& inv) { inv.lines[0].item.origin_country = "DEU"; },
         {"BR-CL-15 BG-25[0]/BT-159"}},
        {"payment means code outside the list", +[](Invoice& inv) { inv.payment->means_code = "999"; },
         {"BR-CL-16 BG-16/BT-81"}},
        {"document allowance reason codes, a blank one included",
         +[](Invoice& inv) {
             // The blank code at index 1 is outside the list and reported, where a blank currency
             // or exemption code is passed over. It still stands in for the missing reason, so
             // BR-33 and BR-CO-21 stay silent.
             inv.allowances = {DocumentAllowanceCharge{.reason_code = "95"}, DocumentAllowanceCharge{.reason_code = " "}};
         },
         {"BR-CL-19 BG-20[1]/BT-98"}},
        {"document charge with an allowance reason code",
         +[](Invoice& inv) { inv.charges = {DocumentAllowanceCharge{.reason_code = "95"}}; },
         {"BR-CL-20 BG-21[0]/BT-105"}},
        {"item standard identifier scheme outside ICD",
         +[](Invoice& inv) { inv.lines[0].item.standard_identifier = Identifier{.content = "1", .scheme = "GTIN"}; },
         {"BR-CL-21 BG-25[0]/BT-157"}},
        {"exemption reason codes: lower case and blank pass, an unknown one fails",
         +[](Invoice& inv) {
             // The sample has one group, so the added ones get the indices 1, 2 and 3. Index 0
             // passes in lower case and index 1 as a blank. Index 2 is unknown, and index 3 is a
             // valid code followed by the byte 0xFF, which must not be dropped or ignored when the
             // case is folded.
             inv.vat_breakdown[0].exemption_reason_code = "vatex-eu-ae";
             inv.vat_breakdown.push_back(VatBreakdown{.category = "E", .exemption_reason_code = " "});
             inv.vat_breakdown.push_back(VatBreakdown{.category = "E", .exemption_reason_code = "VATEX-EU-XX"});
             inv.vat_breakdown.push_back(VatBreakdown{.category = "E", .exemption_reason_code = "vatex-eu-ae\xff"});
         },
         {"BR-CL-22 BG-23[2]/BT-121", "BR-CL-22 BG-23[3]/BT-121"}},
        {"attachment mime codes",
         +[](Invoice& inv) {
             // The contents are empty, as the rule reads just the mime code. The XML type and the
             // upper-case PDF are both refused, and the fourth document, a mere link, has no mime
             // code to judge.
             auto pdf = attachment::Attachment::make({}, "application/pdf", "a.pdf");
             auto xml = attachment::Attachment::make({}, "application/xml", "a.xml");
             auto upper = attachment::Attachment::make({}, "application/PDF", "b.pdf");
             inv.attachments = {SupportingDocument{.reference = "1", .attachment = *pdf},
                                SupportingDocument{.reference = "2", .attachment = *xml},
                                SupportingDocument{.reference = "3", .attachment = *upper},
                                SupportingDocument{.reference = "4", .uri = "https://x.example"}};
         },
         {"BR-CL-24 BT-122", "BR-CL-24 BT-122"}},
        {"electronic address schemes: withdrawn, wrong case",
         +[](Invoice& inv) {
             // Both hints are compared word for word. A withdrawn scheme names its replacement,
             // and a scheme that differs from a listed one only in case gets that spelling
             // suggested. The empty scheme in the next case has no hint.
             inv.seller.electronic_address->scheme = "9906";
             inv.buyer.electronic_address->scheme = "em";
         },
         {"BR-CL-25 BG-4/BT-34 [9906 was IT:VAT — Italian VAT number, and has been withdrawn; use 0211 instead]",
          "BR-CL-25 BG-7/BT-49 [did you mean \"EM\"? Code lists are case-sensitive]"}},
        {"electronic address scheme empty", +[](Invoice& inv) { inv.seller.electronic_address->scheme = ""; },
         {"BR-CL-25 BG-4/BT-34"}},
        {"delivery location schemes",
         +[](Invoice& inv) { inv.delivery = Delivery{.location = Identifier{.content = "1", .scheme = "GLN"}}; },
         {"BR-CL-26 BG-13"}},
        {"delivery location without scheme",
         +[](Invoice& inv) { inv.delivery = Delivery{.location = Identifier{.content = "1"}}; },
         {}},
    };
    expect_findings(cases);
}

// The labels used by the tables leave out the severity, so a warning that turned fatal in the
// report would pass there. This test reads the finding itself.
TEST(StructuralRules, CardWarningKeepsItsSeverity) {
    Invoice inv = sample_invoice();
    inv.payment->means_code = "48";
    inv.payment->means = PaymentMeans{PaymentCard{.primary_account_number = "4111111111111111"}};
    const ValidationReport r = validate_with_all(inv, all_rules());
    // Fatal, because the next line takes the first finding and would read past the end of an empty
    // list.
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].severity, Severity::warning);
    // A report may hold findings and still count as valid, as long as they are warnings.
    EXPECT_TRUE(is_valid(r));
}

}  // namespace
}  // namespace belvarn::validation::rules::structural
