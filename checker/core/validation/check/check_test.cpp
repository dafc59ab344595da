/*
 * Exercises profile runs, the caller's skip and relevel lists, and Validated, largely through
 * tables of cases. Tests start from the sample invoice, which EN16931 accepts, or from an empty
 * one, change a few fields so that known rules report, and pick the findings out by rule id. The
 * rule counts are written out as numbers, so a rule added to or dropped from a profile means
 * changing them in several tests. Findings are compared by severity, path, text and hint, and the
 * report by its counts and recorded lists.
 */
#include "core/validation/check/check.hpp"

#include "core/profiles/profiles.hpp"
#include "core/validation/profile/validated.hpp"
#include "core/validation/rules/testing/sample_invoice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation {
namespace {

using profile::Profile;
using rules::testing::amt;
using rules::testing::dec;
using rules::testing::sample_invoice;

// The pointers refer into r.findings, so the report must outlive them; a temporary report serves
// only within one expression. Ids are compared exactly here, not canonically, so a test must spell
// a rule as the finding does.
std::vector<const Finding*> of_rule(const ValidationReport& r, std::string_view rule) {
    std::vector<const Finding*> out;
    for (const Finding& f : r.findings)
        if (f.rule == rule) out.push_back(&f);
    return out;
}

// The sample with a wrong sum of line net amounts: BR-CO-10 and nothing else fatal.
invoice::Invoice wrong_line_total() {
    invoice::Invoice inv = sample_invoice();
    inv.totals.line_total = amt("99.00");
    return inv;
}

TEST(ProfileRun, RulesCheckedPerProfile) {
    struct Case {
        const Profile* profile;
        std::size_t checked;
    };
    const Case cases[] = {
        {&profiles::EN16931, 227},          {&profiles::XRECHNUNG, 282},     {&profiles::XRECHNUNG_CVD, 290},
        {&profiles::XRECHNUNG_EXTENSION, 296}, {&profiles::PEPPOL_BIS_3, 290}, {&profiles::ZUGFERD_MINIMUM, 1},
        {&profiles::ZUGFERD_BASIC_WL, 6},   {&profiles::ZUGFERD_BASIC, 227}, {&profiles::ZUGFERD_EXTENDED, 227},
    };
    invoice::Invoice bare;  // nothing in it: every rule still runs once
    // A profile's count must not depend on the invoice, so the filled sample and the empty one are
    // held to the same number, for instance 282 for XRECHNUNG.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile->key);
        const ValidationReport r = c.profile->validate(sample_invoice());
        EXPECT_EQ(r.rules_checked, c.checked);
        EXPECT_EQ(r.profile, std::optional<std::string>(c.profile->name));
        // Comparing addresses rather than contents shows that the report refers to the profile's
        // own artefact list instead of a copy.
        EXPECT_EQ(r.artefacts.data(), c.profile->artefacts.data());
        EXPECT_TRUE(r.skipped.empty());
        EXPECT_TRUE(r.relevelled.empty());
        EXPECT_TRUE(std::ranges::is_sorted(r.findings, finding_less));
        EXPECT_EQ(c.profile->validate(bare).rules_checked, c.checked);
    }
    // Other tests damage this sample and expect particular rules to report, so it has to be valid
    // before they touch it.
    EXPECT_TRUE(is_valid(profiles::EN16931.validate(sample_invoice())));
}

// An empty invoice breaks BR-02 under EN16931, yet ZUGFERD_MINIMUM may report nothing but
// BR-CO-15. The difference comes from the profile's core subset, since the invoice is the same.
TEST(ProfileRun, CoreSubsetRunsOnlyItsRules) {
    const ValidationReport r = profiles::ZUGFERD_MINIMUM.validate(invoice::Invoice{});
    for (const Finding& f : r.findings) EXPECT_EQ(f.rule, "BR-CO-15");
    EXPECT_TRUE(of_rule(profiles::EN16931.validate(invoice::Invoice{}), "BR-02").size() == 1);
}

TEST(ProfileRun, CodeRestrictionFindingsAndHints) {
    constexpr std::string_view XR_ID = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
    const std::string scope_tail =
        " value but this profile does not admit it — a CIUS may narrow a code list (§7.3.2), so this is a scope "
        "question, not a typo";
    struct Case {
        std::optional<std::string> type_code;
        std::optional<std::string> specification_id;
        std::string_view rule;  // the restriction expected to report, empty for none
        std::optional<std::string> hint;
    };
    // The hint depends on how the value misses. A code found in some known list, such as 71 or 80,
    // is called a scope question; a specification id that differs only in letter case gets the
    // exact spelling suggested; a padded, blank, absent or unknown value is refused without a
    // hint.
    const Case cases[] = {
        {"380", std::string(XR_ID), "", std::nullopt},
        {"71", std::string(XR_ID), "BR-DE-17", "\"71\" is a valid UNTDID 1001, invoice subset" + scope_tail},
        {"80", std::string(XR_ID), "BR-DE-17",
         "\"80\" is a valid UN/ECE Recommendation 20 with the Rec 21 extension" + scope_tail},
        {" 380 ", std::string(XR_ID), "BR-DE-17", std::nullopt},  // held untrimmed: refused, but no hint
        {"", std::string(XR_ID), "BR-DE-17", std::nullopt},       // blank
        {std::nullopt, std::string(XR_ID), "BR-DE-17", std::nullopt},
        {"3800", std::string(XR_ID), "BR-DE-17", std::nullopt},  // in no list at all
        {"380", std::nullopt, "BR-DE-21", std::nullopt},
        {"380", "URN:CEN.EU:EN16931:2017#COMPLIANT#URN:XEINKAUF.DE:KOSIT:XRECHNUNG_3.0", "BR-DE-21",
         "did you mean \"" + std::string(XR_ID) + "\"? EN 16931-1 §6.5.8 requires codes \"entered exactly as shown\""},
        {"380", "urn:cen.eu:en16931:2017", "BR-DE-21", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type_code.value_or("<absent>") + " " + c.specification_id.value_or("<absent>"));
        invoice::Invoice inv = sample_invoice();
        inv.type_code = c.type_code;
        inv.specification_id = c.specification_id;
        const ValidationReport r = profiles::XRECHNUNG.validate(inv);
        // Both restrictions are looked up for each case, and the one the case does not name must
        // be silent. An empty rule matches neither, so the first case demands that both are
        // silent.
        for (std::string_view rule : {"BR-DE-17", "BR-DE-21"}) {
            const auto found = of_rule(r, rule);
            if (rule != c.rule) {
                EXPECT_TRUE(found.empty()) << rule;
                continue;
            }
            // The assertion stops the test before found[0] is read from an empty vector.
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0]->severity, Severity::warning);  // the profile relevels both
            EXPECT_EQ(found[0]->hint, c.hint);
            EXPECT_FALSE(found[0]->detail);
        }
    }
    invoice::Invoice inv = sample_invoice();
    inv.type_code = "71";
    const ValidationReport r = profiles::XRECHNUNG.validate(inv);
    // The vector from of_rule dies with this statement, but the finding it points to belongs to r,
    // so the reference stays good. The at(0) throws if the rule did not report.
    const Finding& f = *of_rule(r, "BR-DE-17").at(0);
    EXPECT_EQ(f.text, "Invoice type code (BT-3) shall be one of: 326, 380, 384, 389, 381, 875, 876, 877");
    EXPECT_EQ(to_string(f.path), "BT-3");
}

TEST(ProfileRun, MandatoryRestrictionsBySlot) {
    // Three kinds of absence in one invoice: a whole group removed, a field holding only white
    // space, and an optional field never set. The VAT group goes in at the front, which makes its
    // index 0 and moves the sample's own groups up, hence the path BG-23[0]/BT-119.
    invoice::Invoice inv = sample_invoice();
    inv.payment.reset();
    inv.seller.address.city = " \t";
    inv.vat_breakdown.insert(inv.vat_breakdown.begin(), invoice::VatBreakdown{.category = "E"});  // no rate
    const ValidationReport r = profiles::XRECHNUNG.validate(inv);
    EXPECT_EQ(r.rules_checked, 282u);

    struct Want {
        std::string_view rule;
        std::string_view path;
        std::string_view text;
    };
    const Want wants[] = {
        {"BR-DE-1", "BG-16", "PAYMENT INSTRUCTIONS (BG-16) shall be present"},
        {"BR-DE-3", "BG-4/BT-37", "Seller city (BT-37) shall be present"},
        {"BR-DE-14", "BG-23[0]/BT-119", "VAT category rate (BT-119) shall be present"},
    };
    for (const auto& w : wants) {
        SCOPED_TRACE(w.rule);
        const auto found = of_rule(r, w.rule);
        // Exactly one finding also means that the VAT groups already in the sample, now behind the
        // inserted one, do not trip BR-DE-14.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(to_string(found[0]->path), w.path);
        EXPECT_EQ(found[0]->text, w.text);
        EXPECT_EQ(found[0]->severity, Severity::fatal);
        EXPECT_FALSE(found[0]->hint);
    }
    // BR-DE-4 must stay silent although the same seller address has lost its city.
    EXPECT_TRUE(of_rule(r, "BR-DE-4").empty());

    // BR-DE-14 looks at each VAT group, so without groups it has nothing to report. It still
    // counts as checked, because the count follows the profile's rules and not the places they
    // were applied to.
    invoice::Invoice no_groups = sample_invoice();
    no_groups.vat_breakdown.clear();
    const ValidationReport none = profiles::XRECHNUNG.validate(no_groups);
    EXPECT_TRUE(of_rule(none, "BR-DE-14").empty());
    EXPECT_EQ(none.rules_checked, 282u);  // still counted
}

TEST(ProfileRun, ExtensionFindingsStandDownOnlyWhereAdmitted) {
    invoice::Invoice sub_lines = sample_invoice();
    sub_lines.extensions.sub_invoice_lines.push_back({0, {extensions::SubInvoiceLine{.id = "1.1"}}});
    // Copied from sub_lines, so this invoice carries both extensions. Under XRECHNUNG_EXTENSION
    // the sub-lines alone give no EN-EXT-01 finding, but with the advance payment added one
    // remains.
    invoice::Invoice with_advance = sub_lines;
    with_advance.extensions.advance_payments.push_back(extensions::AdvancePayment{.gross = amt("10.00")});

    struct Case {
        const Profile* profile;
        const invoice::Invoice* invoice;
        std::size_t ext_01;
    };
    const invoice::Invoice plain = sample_invoice();
    const Case cases[] = {
        {&profiles::XRECHNUNG_EXTENSION, &sub_lines, 0},
        {&profiles::XRECHNUNG_EXTENSION, &with_advance, 1},
        {&profiles::XRECHNUNG, &sub_lines, 1},
        {&profiles::EN16931, &sub_lines, 1},
        {&profiles::ZUGFERD_EXTENDED, &with_advance, 1},
        {&profiles::EN16931, &plain, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile->key);
        const ValidationReport r = c.profile->validate(*c.invoice);
        EXPECT_EQ(of_rule(r, "EN-EXT-01").size(), c.ext_01);
        // Here the count is tied to check_ids rather than to a literal, the same list that
        // Check::skipped counts over.
        EXPECT_EQ(r.rules_checked, c.profile->check_ids().size());  // removal changes no count
    }
}

TEST(Check, SkipRemovesFindingsAndCountsEachCheckedIdOnce) {
    struct Case {
        const Profile* profile;
        std::vector<std::string> skip;
        std::size_t checked;
        std::string_view gone;  // a rule with findings before and none after
    };
    // The count drops by profile ids hit, not by entries given. "BR-CO-10" and " br-co-010 " name
    // one rule despite case, spaces and a leading zero, so 227 becomes 226 and not 225. Entries
    // the profile does not check leave the count alone.
    const Case cases[] = {
        {&profiles::EN16931, {"br-co-10"}, 226, "BR-CO-10"},
        {&profiles::EN16931, {"BR-CO-10", " br-co-010 "}, 226, "BR-CO-10"},
        {&profiles::EN16931, {"BR-DE-1", "no-such-rule"}, 227, ""},  // not checked here
        {&profiles::ZUGFERD_MINIMUM, {"BR-CO-10"}, 1, ""},  // outside its core subset
        {&profiles::XRECHNUNG, {"BR-DE-1"}, 281, "BR-DE-1"},  // a restriction
    };
    // One invoice serves all the cases: the wrong line total sets off BR-CO-10 and the missing
    // payment group sets off BR-DE-1 where the profile has it.
    invoice::Invoice inv = wrong_line_total();
    inv.payment.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile->key) + " " + c.skip.front());
        const Check check{.skip = c.skip, .profile = *c.profile};
        // The rule must report in a plain run first, otherwise its absence after skipping would
        // prove nothing.
        if (!c.gone.empty()) {
            EXPECT_FALSE(of_rule(c.profile->validate(inv), c.gone).empty());
        }
        const ValidationReport r = check.run(inv);
        EXPECT_EQ(r.rules_checked, c.checked);
        // For the first case this is 227 - 226 = 1, which checks skipped() apart from the
        // subtraction done in run().
        EXPECT_EQ(check.skipped(), c.profile->check_ids().size() - c.checked);
        if (!c.gone.empty()) {
            EXPECT_TRUE(of_rule(r, c.gone).empty());
        }
        EXPECT_EQ(r.skipped, c.skip);  // as the caller gave them
        EXPECT_TRUE(r.relevelled.empty());
    }

    // Naming each of the profile's ids takes the count from 282 down to exactly zero and leaves no
    // finding.
    std::vector<std::string> everything;
    for (std::string_view id : profiles::XRECHNUNG.check_ids()) everything.emplace_back(id);
    const ValidationReport none = Check{.skip = everything, .profile = profiles::XRECHNUNG}.run(inv);
    EXPECT_EQ(none.rules_checked, 0u);
    EXPECT_TRUE(none.findings.empty());
}

TEST(Check, CallerListLastEntryWinsProfileTableFirst) {
    const invoice::Invoice inv = wrong_line_total();
    // The two entries name the same rule in different spellings. Check searches the caller's list
    // from the back, so information wins, while both entries are recorded in their given order and
    // spelling.
    const std::vector<Relevel> twice{{"BR-CO-10", Severity::warning}, {"br-co-10", Severity::information}};
    const ValidationReport caller = Check{.relevel = twice, .profile = profiles::EN16931}.run(inv);
    const auto found = of_rule(caller, "BR-CO-10");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->severity, Severity::information);
    EXPECT_EQ(caller.relevelled.size(), 2u);
    EXPECT_EQ(caller.relevelled[1].rule, "br-co-10");
    EXPECT_TRUE(std::ranges::is_sorted(caller.findings, finding_less));

    static constexpr std::array<std::string_view, 1> only{"BR-CO-10"};
    static constexpr std::array<profile::LevelChange, 2> table{{
        {"BR-CO-10", Severity::warning},
        {"br-co-10", Severity::information},
    }};
    // A profile with BR-CO-10 as its whole core, so its table can hold the same two entries as the
    // caller's list above. In a profile's table the first match wins, which gives warning where
    // the caller's list gave information.
    static constexpr Profile tabled{.name = "tabled", .key = "tabled", .relevel = table, .core = {only}};
    const ValidationReport by_table = tabled.validate(inv);
    ASSERT_EQ(by_table.findings.size(), 1u);
    EXPECT_EQ(by_table.findings[0].severity, Severity::warning);
    EXPECT_TRUE(by_table.relevelled.empty());  // the profile's own table is no caller change
}

TEST(Check, RelevellingEveryFatalFindingMakesAReportValid) {
    invoice::Invoice inv = wrong_line_total();
    // The missing number adds BR-02 to BR-CO-10, so more than one fatal finding has to be lowered
    // before the report turns valid.
    inv.number.reset();
    const ValidationReport before = profiles::EN16931.validate(inv);
    ASSERT_FALSE(is_valid(before));
    std::vector<Relevel> relevel;
    // A rule with several fatal findings would be listed once for each, which does no harm, as the
    // entries agree on the severity.
    for (const Finding* f : fatal_findings(before)) relevel.push_back({f->rule, Severity::warning});
    const ValidationReport after = Check{.relevel = relevel, .profile = profiles::EN16931}.run(inv);
    EXPECT_TRUE(is_valid(after));
    // Relevelling changes severities only: the findings stay in the report, and validity changes
    // because none of them is fatal any more.
    EXPECT_EQ(after.findings.size(), before.findings.size());
    EXPECT_EQ(after.relevelled.size(), relevel.size());

    // recorded even when nothing matches
    const ValidationReport clean =
        Check{.relevel = {{"BR-CO-10", Severity::information}}, .profile = profiles::EN16931}.run(sample_invoice());
    EXPECT_TRUE(clean.findings.empty());
    EXPECT_EQ(clean.relevelled.size(), 1u);
}

TEST(Check, SkippedAndRelevelledRuleHasNoFindingsAndIsListedTwice) {
    // Skipping comes first in run(), so the severity entry finds nothing left to change. Both
    // lists are still recorded, and the printed report names the rule in each of its two warning
    // lines.
    const Check check{.skip = {"BR-CO-10"}, .relevel = {{"BR-CO-10", Severity::fatal}}, .profile = profiles::EN16931};
    const ValidationReport r = check.run(wrong_line_total());
    EXPECT_TRUE(of_rule(r, "BR-CO-10").empty());
    EXPECT_EQ(r.skipped, std::vector<std::string>{"BR-CO-10"});
    ASSERT_EQ(r.relevelled.size(), 1u);
    EXPECT_EQ(r.relevelled[0].rule, "BR-CO-10");
    const std::string text = to_string(r);
    EXPECT_NE(text.find("  ⚠ 1 rule(s) suppressed and NOT checked: BR-CO-10\n"), std::string::npos);
    EXPECT_NE(text.find("  ⚠ 1 rule(s) re-levelled by the caller: BR-CO-10 → fatal\n"), std::string::npos);
}

// The sample as an XRechnung sender would fill it in.
invoice::Invoice xrechnung_invoice() {
    // With these three fields set, XRECHNUNG reports no findings at all, not even warnings, which
    // the Validated test relies on.
    invoice::Invoice inv = sample_invoice();
    inv.specification_id = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
    inv.business_process = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
    inv.delivery = invoice::Delivery{.date = rules::testing::day("2024-01-10")};
    return inv;
}

TEST(Validated, AcceptsAValidInvoiceAndGivesARejectedOneBack) {
    // The profile is chosen by the type argument. On success the result holds the invoice, equal
    // to the one passed in.
    const auto ok = profile::Validated<profiles::En16931>::make(sample_invoice());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->invoice(), sample_invoice());

    invoice::Invoice bad = sample_invoice();
    bad.number.reset();
    const auto refused = profile::Validated<profiles::En16931>::make(bad);
    ASSERT_FALSE(refused);
    // Checked before the dereferences below. A refusal carries both the invoice, unchanged, and
    // the report that explains it, so a caller can correct the invoice and try again.
    ASSERT_TRUE(refused.error().held);
    EXPECT_EQ(refused.error().held->invoice, bad);
    EXPECT_EQ(of_rule(refused.error().held->report, "BR-02").size(), 1u);
    EXPECT_EQ(refused.error().held->report.profile, std::optional<std::string>("EN 16931"));

    const ValidationReport xr_report = profiles::XRECHNUNG.validate(xrechnung_invoice());
    // On failure the whole report is printed, which shows the rule that spoiled the sample.
    EXPECT_TRUE(xr_report.findings.empty()) << to_string(xr_report);
    const std::string text = to_string(xr_report);
    EXPECT_TRUE(text.starts_with(
        "XRechnung 3.0 validation (EN 16931-1:2017+A1:2019) — 282 rule(s) checked, 0 finding(s), valid\n"));
    EXPECT_NE(text.find("\n  verified against: CEN validation-1.3.17, KoSIT v2.6.0, KoSIT v2026-08-31, OpenPeppol "
                        "5df0eff7c8efafd7c79c0dacce55082d175db759\n"),
              std::string::npos);
    EXPECT_TRUE(profile::Validated<profiles::XRechnung>::make(xrechnung_invoice()));

    // The same invoice is refused under a second profile, and the report now carries that
    // profile's name and its count of 282.
    const auto xr = profile::Validated<profiles::XRechnung>::make(bad);
    ASSERT_FALSE(xr);
    EXPECT_EQ(xr.error().held->report.profile, std::optional<std::string>("XRechnung 3.0"));
    EXPECT_EQ(xr.error().held->report.rules_checked, 282u);
}

}  // namespace
}  // namespace belvarn::validation
