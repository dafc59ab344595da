/*
 * Exercises validate_with_all with small hand-made rules whose findings are known in advance. The
 * first test feeds rules in an order that disagrees with the finding order, then compares the
 * sorted list, the report's other fields and the rendered text. The second covers the two ways a
 * report ends up with no findings: no rules at all, and rules that find nothing.
 */
#include "core/validation/validation.hpp"

#include "core/invoice/invoice.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace belvarn::validation {
namespace {

using bt::BtId;
using bt::Group;
using bt::Path;

// Fake rules: what they push is chosen so that production order and the finding
// order differ.
void number_missing(const invoice::Invoice& inv, Findings& f) {
    // A missing number and a present but empty one both count as missing; the first test uses the
    // empty one.
    if (!inv.number || inv.number->empty()) f.push(Path{.term = BtId{1}});
}
void two_lines_backwards(const invoice::Invoice&, Findings& f) {
    // 10 goes in before 2 so that the sort has to swap them, and has to compare indexes as
    // numbers: as text, "10" would come before "2".
    f.push(Path{Group::BG_25, 10, BtId{131}});
    f.push(Path{Group::BG_25, 2, BtId{131}});
}
void reads_the_number(const invoice::Invoice& inv, Findings& f) {
    // Pushes without comparing the two values, so it yields one finding on every run. "absent"
    // keeps a missing number distinguishable from an empty one.
    f.arithmetic(Path{.term = BtId{1}}, "INV-1", inv.number ? *inv.number : std::string("absent"));
}
void never_reports(const invoice::Invoice&, Findings&) {}

inline constexpr Rule NUMBER{.id = "BR-02", .text = "An Invoice shall have an Invoice number (BT-1).",
                             .terms = term_list<1>, .check = number_missing};
inline constexpr Rule LINES{.id = "BR-CO-10", .text = "lines", .terms = term_list<131>,
                            .check = two_lines_backwards};
inline constexpr Rule READS{.id = "X-READ", .text = "reads", .check = reads_the_number,
                            .basis = Basis::own, .severity = Severity::information};
inline constexpr Rule SILENT{.id = "BR-12", .text = "silent", .check = never_reports};

std::vector<std::string> labels(const ValidationReport& r) {
    std::vector<std::string> out;
    for (const Finding& f : r.findings) out.push_back(to_string(f.severity) + " " + f.rule + " " + to_string(f.path));
    return out;
}

TEST(ValidateWithAll, RunsEachRuleOnceInOrderAndSorts) {
    invoice::Invoice inv;
    inv.number = "";
    const std::array<const Rule*, 5> rules{&READS, &LINES, &SILENT, &NUMBER, &READS};
    const ValidationReport r = validate_with_all(inv, rules);

    EXPECT_EQ(r.rules_checked, 5u);  // a rule listed twice runs twice; a silent one counts
    // Produced as X-READ, BR-CO-10 at 10, BR-CO-10 at 2, BR-02, X-READ. Severity moves both X-READ
    // findings to the end, and BR-02 leads the fatal ones because its path has no group.
    EXPECT_EQ(labels(r), (std::vector<std::string>{
                             "fatal BR-02 BT-1",
                             "fatal BR-CO-10 BG-25[2]/BT-131",
                             "fatal BR-CO-10 BG-25[10]/BT-131",
                             "information X-READ BT-1",
                             "information X-READ BT-1",
                         }));
    ASSERT_TRUE(r.findings[3].detail);
    EXPECT_EQ(r.findings[3].detail->found, "");  // the check saw this invoice
    EXPECT_FALSE(r.profile);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_TRUE(r.relevelled.empty());
    // Comparing addresses shows that the span refers to the static table itself and not to a copy.
    EXPECT_EQ(r.artefacts.data(), profile::CEN_ARTEFACTS.data());
    EXPECT_EQ(r.artefacts.size(), 1u);
    EXPECT_EQ(r.edition, edition::Edition::en16931_2017_a1_2019);
    EXPECT_FALSE(is_valid(r));
    const std::string text = to_string(r);
    // Only the heading line is compared. Five rules and five findings agree by coincidence: LINES
    // gives two, SILENT none, the other three entries one each.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "EN 16931 validation (EN 16931-1:2017+A1:2019) — 5 rule(s) checked, 5 finding(s) "
              "(3 fatal, 2 information), INVALID");
    // The newlines at both ends make this match a whole line, so a second artefact on it would
    // fail the test.
    EXPECT_NE(text.find("\n  verified against: CEN validation-1.3.17\n"), std::string::npos);
}

TEST(ValidateWithAll, NoRulesOrNoFindingsIsValid) {
    invoice::Invoice inv;
    inv.number = "INV-1";
    const ValidationReport none = validate_with_all(inv, {});
    EXPECT_EQ(none.rules_checked, 0u);
    EXPECT_TRUE(none.findings.empty());
    EXPECT_TRUE(is_valid(none));

    const std::array<const Rule*, 2> rules{&NUMBER, &SILENT};
    const ValidationReport clean = validate_with_all(inv, rules);
    EXPECT_EQ(clean.rules_checked, 2u);
    EXPECT_TRUE(clean.findings.empty());
    EXPECT_TRUE(is_valid(clean));
}

}  // namespace
}  // namespace belvarn::validation
