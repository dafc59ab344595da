/*
 * Checks the sentences and the line layout that `explain` prints, from word wrapping up to whole
 * rule and restriction blocks. The helpers that give one sentence or one list are compared alone,
 * the blocks that combine them as a whole or by a telling part. The run-by expectations are read
 * from the real profile tables, so a changed severity, name or order there shows up here too.
 */
#include "cli/output/explain.hpp"

#include "core/profiles/profiles.hpp"
#include "core/text/text.hpp"
#include "core/validation/rules/structural/structural.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace belvarn_cli::output {
namespace {

using belvarn::validation::Basis;
using belvarn::validation::profile::Restriction;
using belvarn::validation::profile::RestrictionKind;
using belvarn::validation::profile::TermAccessor;

std::string times(std::size_t n, std::string_view unit = "x") {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

TEST(Wrapped, FillsLinesUpToEightyEightScalarValues) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> want;
    };
    // Text without words gives an empty list, not one empty line. The joining space counts towards
    // the width: in the last row 44 + 1 + 43 is exactly 88, so the word of five has to open a
    // second line.
    const Case cases[] = {
        {"no words", " \n\t ", {}},
        {"a word of 88 fits alone", times(88), {times(88)}},
        {"a longer word stands alone, uncut", "a " + times(89) + " b", {"a", times(89), "b"}},
        {"1 + 1 + 86 is 88 and fits", "a " + times(86), {"a " + times(86)}},
        {"one more moves the word", "a " + times(87), {"a", times(87)}},
        {"line feeds and double spaces are re-flowed", "one\ntwo  three\r\n", {"one two three"}},
        {"a no-break space splits words", "a\u00A0b", {"a b"}},
        // 88 two-byte scalars: 176 bytes, one line
        {"scalar values, not bytes", "\u00E9 " + times(86, "\u00E9"), {"\u00E9 " + times(86, "\u00E9")}},
        {"two full lines", times(44) + " " + times(43) + " " + times(5), {times(44) + " " + times(43), times(5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapped(c.text), c.want);
    }
}

TEST(BasisSentence, NamesWhereTheRuleComesFrom) {
    EXPECT_EQ(basis_sentence(Basis::standard_and_artefact), "EN 16931-1 and the CEN artefacts");
    EXPECT_EQ(basis_sentence(Basis::standard), "EN 16931-1 only — not shipped as an artefact assertion");
    EXPECT_EQ(basis_sentence(Basis::artefact), "the artefacts only — an authority's addition");
    // The 38 scalar values are those of "belvarn's own rule, not in EN 16931-1.", full stop
    // included, which the bare rule below prints in its header.
    EXPECT_EQ(belvarn::text::scalar_count(basis_sentence(Basis::own)), 38u);
}

TEST(RunBy, ListsTheListedProfilesAtTheirOwnSeverity) {
    // One id carries three different severities here, so the severity has to be looked up per
    // profile. The list keeps the profiles' own order and is not sorted by severity.
    EXPECT_EQ(to_string(run_by("BR-CL-21")),
              "EN 16931 (fatal), XRechnung 3.0 (warning), XRechnung 3.0 CVD (warning), XRechnung 3.0 Extension "
              "(information), Peppol BIS Billing 3.0 (fatal)");
    EXPECT_EQ(to_string(run_by("br-de-017")),
              "XRechnung 3.0 (warning), XRechnung 3.0 CVD (warning), XRechnung 3.0 Extension (warning)");
    // An id that no profile knows is an empty list and not an error.
    EXPECT_TRUE(run_by("BR-XX-1").empty());
}

TEST(Rule, TheHeldByBlockGoesByRecordNotById) {
    std::string held;
    // The record itself has to be passed, by reference. The copy below has equal fields, so its
    // address is all that tells the two apart; code that hands a rule on by value would lose the
    // held-by block.
    rule(held, belvarn::validation::rules::structural::BR_12);
    EXPECT_NE(held.find("\n  held by: the model's types"), std::string::npos) << held;

    // the same id and text in another record: checked, not held by the types
    const belvarn::validation::Rule copy = belvarn::validation::rules::structural::BR_12;
    std::string checked;
    rule(checked, copy);
    EXPECT_EQ(checked.find("held by"), std::string::npos) << checked;
    EXPECT_TRUE(checked.starts_with("BR-12  [fatal]  EN 16931-1 and the CEN artefacts\n\n  An Invoice")) << checked;
}

TEST(Rule, WithoutTermsOrRunnersItsLinesAreLeftOut) {
    // The severity is not set here and still prints as [fatal], which makes that the record's
    // default. The outer blanks go and the line feed with its tab becomes one space.
    const belvarn::validation::Rule bare{.id = "X-1", .text = "  First\n\tsecond.  ", .basis = Basis::own};
    std::string out;
    rule(out, bare);
    EXPECT_EQ(out, "X-1  [fatal]  belvarn's own rule, not in EN 16931-1.\n\n  First second.\n");
}

TEST(RestrictionText, OneSentencePerKind) {
    static constexpr TermAccessor city{.name = "Seller city", .term = 37};
    // This accessor sets no term number and its name already ends in "(BG-16)", so the sentence
    // adds no "(BT-...)" after it, as it does for the city.
    static constexpr TermAccessor group{.name = "PAYMENT INSTRUCTIONS (BG-16)"};
    static constexpr std::array<std::string_view, 2> codes{"380", "381"};
    struct Case {
        Restriction restriction;
        std::string_view want;
    };
    const Case cases[] = {
        {{RestrictionKind::Mandatory, "R-1", &city}, "Seller city (BT-37) shall be present."},
        {{RestrictionKind::Mandatory, "R-2", &group}, "PAYMENT INSTRUCTIONS (BG-16) shall be present."},
        {{RestrictionKind::NotUsed, "R-3", &city}, "Seller city (BT-37) shall not be used."},
        {{RestrictionKind::CodeValues, "R-4", &city, codes}, "Seller city (BT-37) shall be one of: 380, 381."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restriction.id);
        EXPECT_EQ(restriction_text(c.restriction), c.want);
    }
}

TEST(Restriction, OnlyTheOneOfKindHasAnAllowedLine) {
    static constexpr TermAccessor city{.name = "Seller city", .term = 37};
    // No profile runs the id R-9, so the expected text has no run-by line either. The profile
    // passed to the call supplies the name in the header.
    const Restriction unused{RestrictionKind::NotUsed, "R-9", &city};
    std::string out;
    restriction(out, belvarn::profiles::XRECHNUNG, unused);
    EXPECT_EQ(out,
              "R-9  [restriction]  XRechnung 3.0\n\n"
              "  cardinality 0..x → 0..0 (not used)\n"
              "  term: BT-37 Seller city\n"
              "\n  A restriction is data, not code — see EN 16931-1 §7.3.2 and "
              "`belvarn::validation::profile::Restriction`.\n");
}

}  // namespace
}  // namespace belvarn_cli::output
