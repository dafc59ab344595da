/*
 * Pins the profile table, the text lookups and the rule registry to literal expectations: counts,
 * positions, record addresses and message texts. A text reaches a profile through from_str, while
 * classify turns an invoice's specification identifier into a declaration. The registry tests
 * check how rule ids resolve to records, and the others how a profile joins the core rules with
 * its own rules, restrictions and changed severities. The counts depend on one another, so one
 * rule added to a shared list moves several numbers at once. The tests share no mutable state and
 * need no order.
 */
#include "core/profiles/profiles.hpp"

#include "core/text/text.hpp"
#include "core/validation/profile/terms.hpp"
#include "core/validation/rules/en16931/en16931.hpp"
#include "core/validation/rules/peppol/peppol.hpp"
#include "core/validation/rules/registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace belvarn::profiles {
namespace {

using validation::Severity;

constexpr std::string_view XR_ID = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";

// Keys, names and aliases match whatever their case and with blanks around them, but an identifier
// must match in its exact case. So " \tXRechnung 3.0\n" resolves, while the upper-case form of the
// XRechnung identifier does not.
TEST(Profile, FromStrTakesKeysNamesAliasesAndIdentifiers) {
    struct Case {
        std::string_view text;
        const Profile* want;  // nullptr: unknown
    };
    // The self-billing identifier belongs to no profile, so from_str refuses it like a misspelt
    // key, whereas classify has an answer of its own for it.
    const Case cases[] = {
        {"XRECHNUNG", &XRECHNUNG},
        {"xrechnung", &XRECHNUNG},
        {" \tXRechnung 3.0\n", &XRECHNUNG},
        {"BIS3", &PEPPOL_BIS_3},
        {"Peppol-Bis-3", &PEPPOL_BIS_3},
        {"peppol bis billing 3.0", &PEPPOL_BIS_3},
        {"en16931", &EN16931},
        {"CORE", &EN16931},
        {"EN 16931", &EN16931},
        {"xrechnung-cvd", &XRECHNUNG_CVD},
        {"ZUGFERD-BASIC-WL", &ZUGFERD_BASIC_WL},
        {"zugferd basic (en 16931 core rules)", &ZUGFERD_BASIC},
        {XR_ID, &XRECHNUNG},
        {"urn:factur-x.eu:1p0:minimum", &ZUGFERD_MINIMUM},
        {"urn:zugferd.de:2p0:basicwl", &ZUGFERD_BASIC_WL},  // legacy
        {"urn:cen.eu:en16931:2017:conformant:factur-x.eu:1p0:extended", &ZUGFERD_EXTENDED},  // legacy
        {"URN:CEN.EU:EN16931:2017#COMPLIANT#URN:XEINKAUF.DE:KOSIT:XRECHNUNG_3.0", nullptr},  // identifiers are exact
        {"urn:zugferd.de:2p0:basic", nullptr},  // lacks the EN 16931 prefix
        {"urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:selfbilling:3.0", nullptr},
        {"xrechnung3", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = from_str(c.text);
        // Presence is compared first, so a text wrongly accepted or refused is reported as such. A
        // failure here ends the whole test and leaves the later rows unrun.
        ASSERT_EQ(got.has_value(), c.want != nullptr);
        if (got) EXPECT_EQ(*got, c.want);
        else EXPECT_EQ(got.error().text, text::trim(c.text));
    }
}

// A blank input is trimmed to nothing and still quoted, so the message opens with empty quotes.
// The keys are spelled out in their fixed order; a new profile or a renamed key has to be entered
// here too.
TEST(Profile, UnknownProfileNamesEveryKey) {
    const auto got = from_str("  ");
    ASSERT_FALSE(got);
    EXPECT_EQ(to_string(got.error()),
              "unknown profile \"\"; known: en16931, xrechnung, xrechnung-cvd, xrechnung-extension, peppol, "
              "zugferd-minimum, zugferd-basic-wl, zugferd-basic, zugferd-extended (or a profile's full name, an "
              "alias, or its BT-24 identifier)");
    // A line break in the input is written as a backslash and an n, which keeps the message on one
    // line.
    EXPECT_TRUE(to_string(UnknownProfile{"x\ny"}).starts_with("unknown profile \"x\\ny\"; known: en16931, "));
}

// The answers fall into four kinds: a known profile, the identifier of another process, an unknown
// text, or no identifier at all. Comparing the printed form covers them in one table. Legacy
// ZUGFeRD spellings must print the same profile as the current ones.
TEST(Classify, EveryIdentifierLegacyIncluded) {
    struct Case {
        std::optional<std::string_view> text;
        std::string want;  // the declaration's text form
    };
    // Blanks around an identifier are dropped, the no-break space included, so a text of blanks
    // alone gets the same answer as an absent one. Case is not evened out: the upper-case EN 16931
    // identifier stays unknown.
    const Case cases[] = {
        {"urn:cen.eu:en16931:2017", "EN 16931"},
        {XR_ID, "XRechnung 3.0"},
        {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0#compliant#urn:xeinkauf.de:kosit:"
         "xrechnung:cvd_0.9",
         "XRechnung 3.0 CVD"},
        {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0#conformant#urn:xeinkauf.de:kosit:"
         "extension:xrechnung_3.0",
         "XRechnung 3.0 Extension"},
        {"urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0", "Peppol BIS Billing 3.0"},
        {"urn:factur-x.eu:1p0:minimum", "ZUGFeRD MINIMUM (totals only)"},
        {"urn:zugferd.de:2p0:minimum", "ZUGFeRD MINIMUM (totals only)"},
        {"urn:factur-x.eu:1p0:basicwl", "ZUGFeRD BASIC WL (totals only)"},
        {"urn:zugferd.de:2p0:basicwl", "ZUGFeRD BASIC WL (totals only)"},
        {"urn:cen.eu:en16931:2017#compliant#urn:factur-x.eu:1p0:basic", "ZUGFeRD BASIC (EN 16931 core rules)"},
        {"urn:cen.eu:en16931:2017#compliant#urn:zugferd.de:2p0:basic", "ZUGFeRD BASIC (EN 16931 core rules)"},
        {"urn:cen.eu:en16931:2017:compliant:factur-x.eu:1p0:basic", "ZUGFeRD BASIC (EN 16931 core rules)"},
        {"urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended", "ZUGFeRD EXTENDED (EN 16931 core rules)"},
        {"urn:cen.eu:en16931:2017#conformant#urn:zugferd.de:2p0:extended", "ZUGFeRD EXTENDED (EN 16931 core rules)"},
        {"  urn:cen.eu:en16931:2017:conformant:factur-x.eu:1p0:extended\n",
         "ZUGFeRD EXTENDED (EN 16931 core rules)"},
        {" urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:selfbilling:3.0 ",
         "\"urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:selfbilling:3.0\" is the identifier of "
         "another process"},
        {std::nullopt, "no specification identifier (BT-24)"},
        {" \u00a0", "no specification identifier (BT-24)"},
        {"URN:CEN.EU:EN16931:2017", "unknown specification identifier \"URN:CEN.EU:EN16931:2017\""},
        {"urn:zugferd.de:2p0:basic", "unknown specification identifier \"urn:zugferd.de:2p0:basic\""},
        {"xrechnung", "unknown specification identifier \"xrechnung\""},  // keys are not identifiers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<absent>"));
        EXPECT_EQ(to_string(classify(c.text)), c.want);
    }
    // The printed form does not show the variant's type or members, so one unknown and one known
    // declaration are opened here. Unknown holds the trimmed text, "urn:x" from " urn:x ".
    const Declaration unknown = classify(" urn:x ");
    ASSERT_TRUE(std::holds_alternative<Unknown>(unknown));
    EXPECT_EQ(std::get<Unknown>(unknown).text, "urn:x");
    const Declaration known = classify(XR_ID);
    ASSERT_TRUE(std::holds_alternative<Known>(known));
    // Known points at the profile object itself, not at a copy, so comparing addresses is enough.
    EXPECT_EQ(std::get<Known>(known).profile, &XRECHNUNG);
}

// A profile with the full core checks the 227 core rules, its own rules and its restrictions:
// XRECHNUNG has 227 + 43 + 12 = 282, PEPPOL_BIS_3 has 227 + 63 = 290. For the two totals-only
// profiles the checked and the left out rules add up to the core: 1 + 226 and 6 + 221 are both
// 227.
TEST(Profile, CheckedAndLeftOutCounts) {
    struct Case {
        const Profile* profile;
        std::size_t checked;
        std::size_t left_out;
    };
    const Case cases[] = {
        {&EN16931, 227, 0},          {&XRECHNUNG, 282, 0},        {&XRECHNUNG_CVD, 290, 0},
        {&XRECHNUNG_EXTENSION, 296, 0}, {&PEPPOL_BIS_3, 290, 0},  {&ZUGFERD_MINIMUM, 1, 226},
        {&ZUGFERD_BASIC_WL, 6, 221}, {&ZUGFERD_BASIC, 227, 0},    {&ZUGFERD_EXTENDED, 227, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile->key);
        EXPECT_EQ(c.profile->check_ids().size(), c.checked);
        EXPECT_EQ(c.profile->left_out().size(), c.left_out);
    }
    const auto left = ZUGFERD_MINIMUM.left_out();
    // With one rule checked and 226 left out, the absence of BR-CO-15 from this list shows that it
    // is the one ZUGFERD_MINIMUM runs.
    EXPECT_EQ(std::ranges::count(left, "BR-CO-15"), 0);
    EXPECT_EQ(left.front(), "BR-01");  // registry order
    const auto ids = XRECHNUNG.check_ids();
    // Positions 0 to 226 hold the core, 227 to 269 the 43 own rules and 270 to 281 the 12
    // restrictions. A rule added to the core moves both borders.
    EXPECT_EQ(ids[227], "BR-DE-2");   // own rules follow the core
    EXPECT_EQ(ids.back(), "BR-DE-21");  // restrictions last
    // Ids are matched canonically, so br-de-01 stands for BR-DE-1. The answer concerns the
    // profile's own selection, hence the no for BR-CO-10 under ZUGFERD_MINIMUM.
    EXPECT_TRUE(XRECHNUNG.checks("br-de-01"));
    EXPECT_FALSE(EN16931.checks("BR-DE-1"));
    EXPECT_FALSE(ZUGFERD_MINIMUM.checks("BR-CO-10"));
}

TEST(Registry, CoreIsTheFiveListsInOrder) {
    using validation::rules::CORE;
    // A set drops duplicates, so a size of 227 means that many different ids; an id used twice
    // would lower it.
    std::set<std::string_view> ids;
    for (const auto* rule : CORE) ids.insert(rule->id);
    EXPECT_EQ(ids.size(), 227u);
    // the first rule of each list
    EXPECT_EQ(CORE[0]->id, "BR-01");
    // The starting positions fix the sizes of the lists: 39, 96, 55, 16 and 21, together 227. A
    // rule added to one list shifts the start of each later one.
    EXPECT_EQ(CORE[39]->id, "BR-S-01");
    EXPECT_EQ(CORE[135]->id, "BR-CL-05");
    EXPECT_EQ(CORE[190]->id, "BR-CL-03");
    EXPECT_EQ(CORE[206]->id, "BR-DEC-01");
    EXPECT_EQ(CORE[226]->id, "BR-DEC-28");

    const auto all = all_rules();
    // The catalogue is the core followed by the own rules of the profiles: 227 + 43 + 51 + 57 + 63
    // = 441, the last four being XRechnung, CVD, the extension and Peppol.
    EXPECT_EQ(all.size(), 441u);  // shared records repeat
    EXPECT_EQ(all[227]->id, "BR-DE-2");
    EXPECT_EQ(all.back(), &validation::rules::peppol::COMMON_R057);
}

// Matching ignores case, surrounding blanks and the leading zeros of a purely numeric part, so "
// BR-CO-010 " finds BR-CO-10. A part with a letter keeps its zeros: R40 does not find R040. Where
// records share an id the first in the catalogue wins, and comparing addresses shows which one
// that was.
TEST(Registry, ExplainFindsTheFirstRuleCanonically) {
    namespace rules = validation::rules;
    struct Case {
        std::string_view id;
        const validation::Rule* want;
    };
    const Case cases[] = {
        {"br-co-10", &rules::BR_CO_10},
        {" BR-CO-010 ", &rules::BR_CO_10},
        {"BR-CO-1", nullptr},
        {"peppol-en16931-r120", &rules::peppol::XR_R120},  // XRechnung comes before Peppol
        {"PEPPOL-EN16931-R040", &rules::peppol::XR_R040},
        {"PEPPOL-EN16931-R40", nullptr},
        {"PEPPOL-EN16931-R002", &rules::peppol::R002},  // only Peppol runs it
        {"BR-DE-17", nullptr},  // a restriction, not a rule
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(explain(c.id), c.want);
    }
    // The XRechnung record of this id is a warning and the Peppol one fatal, so the severity
    // confirms which of them was found.
    EXPECT_EQ(explain("PEPPOL-EN16931-R120")->severity, Severity::warning);
    ASSERT_NE(explain("BR-DE-TMP-32"), nullptr);
    ASSERT_NE(explain("br-dex-14"), nullptr);
}

// The index must find what searching the catalogue in order finds, for every id in
// it and for variants of case, zeros and blanks.
TEST(Registry, ExplainAgreesWithTheCatalogueInOrder) {
    namespace rules = validation::rules;
    // The plain reference answer: the first canonical match from the front, or null. It points at
    // a rule record, not into the list, so it outlives the walk.
    const auto first = [](std::string_view id) -> const validation::Rule* {
        for (const validation::Rule* rule : all_rules())
            if (validation::canonical_eq(id, rule->id)) return rule;
        return nullptr;
    };
    for (const validation::Rule* rule : all_rules()) {
        EXPECT_EQ(text::trim(rule->id), rule->id);  // the index compares ids untrimmed
        // The changed endings ask for neighbours and strangers: BR-01 with a 0 appended becomes
        // BR-010, canonically BR-10, and with -0 it gains a part. Both lookups must agree on these
        // too, whether they find a rule or nothing.
        for (const std::string& id : {std::string(rule->id), text::ascii_lower(rule->id), " " + text::ascii_upper(rule->id) + "\t",
                                      std::string(rule->id) + "0", std::string(rule->id) + "-0"}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(explain(id), first(id));
        }
    }
    // Searching the index by halving would need it sorted in the same canonical order that the
    // lookup compares by. Equal neighbours pass, because the comparison is strict.
    EXPECT_TRUE(std::ranges::is_sorted(rules::core_index(), [](const auto& a, const auto& b) {
        return validation::canonical_order(a.key, b.key) < 0;
    }));
}

// A restriction has no rule record, so explain gives null for BR-DE-17 and this lookup answers
// instead. In turn BR-DE-2, a rule, is not found here, nor is the bare prefix BR-DE. The answer
// names XRECHNUNG although CVD and the extension list 12 restrictions as well.
TEST(Registry, ExplainRestrictionAnswersWithXRechnung) {
    const auto found = explain_restriction("br-de-017");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->restriction->id, "BR-DE-17");
    EXPECT_EQ(found->profile, &XRECHNUNG);
    EXPECT_EQ(found->restriction->allowed.size(), 8u);
    EXPECT_FALSE(explain_restriction("BR-DE-2"));
    EXPECT_FALSE(explain_restriction("BR-DE"));
}

// The severity belongs to the pair of profile and id. BR-CL-21 is a warning under XRECHNUNG but
// information under the extension, and an empty answer means that the profile does not know the
// id.
TEST(Profile, SeverityOf) {
    struct Case {
        const Profile* profile;
        std::string_view id;
        std::optional<Severity> want;
    };
    // BR-CO-10 has a severity under ZUGFERD_MINIMUM although that profile does not check it, so
    // having a severity is no sign that a rule runs.
    const Case cases[] = {
        {&XRECHNUNG, "PEPPOL-EN16931-R120", Severity::warning},  // the XRechnung variant, an own rule
        {&PEPPOL_BIS_3, "peppol-en16931-r120", Severity::fatal},
        {&EN16931, "PEPPOL-EN16931-R120", std::nullopt},
        {&XRECHNUNG, "BR-DE-17", Severity::warning},  // a restriction, relevelled
        {&XRECHNUNG, "br-de-1", Severity::fatal},
        {&EN16931, "BR-DE-17", std::nullopt},
        {&XRECHNUNG, "BR-CL-21", Severity::warning},
        {&XRECHNUNG_EXTENSION, "BR-CL-21", Severity::information},
        {&XRECHNUNG_CVD, "br-cl-13", Severity::information},
        {&ZUGFERD_MINIMUM, "BR-CO-10", Severity::fatal},  // the whole registry, not only the subset
        {&EN16931, "EN-EXT-01", Severity::warning},
        {&EN16931, "no-such-rule", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile->key) + " " + std::string(c.id));
        EXPECT_EQ(c.profile->severity_of(c.id), c.want);
    }
}

// Whether the relevel table is empty decides alone: EN16931 has no entry and conforms, the
// extension has ten and does not. Own rules and restrictions play no part.
TEST(Profile, ConformantCiusUnlessARuleIsEased) {
    for (const Profile* p : ALL) {
        SCOPED_TRACE(p->key);
        EXPECT_EQ(p->is_conformant_cius(), p->relevel.empty());
    }
    for (const Profile* p : ZUGFERD) EXPECT_TRUE(p->is_conformant_cius());
    EXPECT_FALSE(XRECHNUNG_EXTENSION.is_conformant_cius());
}

// Fixes the size of each list, so a record gained or lost shows up by profile and list. The 51
// rules of CVD are the 43 of XRECHNUNG and 8 more, the 57 of the extension the same 43 and 14
// more.
TEST(Profile, RecordsAsListed) {
    struct Case {
        const Profile* profile;
        std::string_view name;
        std::size_t artefacts;
        std::size_t rules;
        std::size_t restrictions;
        std::size_t relevel;
        std::size_t conforms;
    };
    const Case cases[] = {
        {&EN16931, "EN 16931", 1, 0, 0, 0, 0},
        {&XRECHNUNG, "XRechnung 3.0", 4, 43, 12, 4, 2},
        {&XRECHNUNG_CVD, "XRechnung 3.0 CVD", 4, 51, 12, 5, 2},
        {&XRECHNUNG_EXTENSION, "XRechnung 3.0 Extension", 4, 57, 12, 10, 1},
        {&PEPPOL_BIS_3, "Peppol BIS Billing 3.0", 2, 63, 0, 0, 1},
        {&ZUGFERD_MINIMUM, "ZUGFeRD MINIMUM (totals only)", 1, 0, 0, 0, 0},
        {&ZUGFERD_BASIC_WL, "ZUGFeRD BASIC WL (totals only)", 1, 0, 0, 0, 0},
        {&ZUGFERD_BASIC, "ZUGFeRD BASIC (EN 16931 core rules)", 1, 0, 0, 0, 0},
        {&ZUGFERD_EXTENDED, "ZUGFeRD EXTENDED (EN 16931 core rules)", 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile->key);
        EXPECT_EQ(c.profile->name, c.name);
        EXPECT_EQ(c.profile->artefacts.size(), c.artefacts);
        EXPECT_EQ(c.profile->rules.size(), c.rules);
        EXPECT_EQ(c.profile->restrictions.size(), c.restrictions);
        EXPECT_EQ(c.profile->relevel.size(), c.relevel);
        EXPECT_EQ(c.profile->also_conforms_to.size(), c.conforms);
        EXPECT_EQ(c.profile->edition, edition::Edition::en16931_2017_a1_2019);
        // The identifier must lead back to the very profile that holds it, so no two of these
        // profiles may share one.
        EXPECT_EQ(from_str(c.profile->specification_id).value(), c.profile);
    }
    EXPECT_EQ(to_string(XRECHNUNG.artefacts[2]), "KoSIT v2026-08-31");
    // Position 21 is the last of the 22 XRechnung records; the rules after it come from elsewhere.
    // Position 27 is compared by address because PEPPOL_BIS_3 also lists a rule with the id
    // PEPPOL-EN16931-R040.
    EXPECT_EQ(XRECHNUNG.rules[21]->id, "EN-SEPA-01");
    EXPECT_EQ(XRECHNUNG.rules[27], &validation::rules::peppol::XR_R040);
    EXPECT_EQ(XRECHNUNG_CVD.rules.back()->id, "BR-TMP-CVD-01");
    EXPECT_EQ(XRECHNUNG_EXTENSION.rules.back()->id, "BR-DEX-14");
    EXPECT_EQ(PEPPOL_BIS_3.rules.front()->id, "PEPPOL-EN16931-R040");
    EXPECT_EQ(PEPPOL_BIS_3.rules.back()->id, "PEPPOL-COMMON-R057");
}

// Which warnings a profile raises follows from the artefacts it ships: KoSIT's
// configuration raises CEN's CII-SR-452..454, the Peppol rules their own.
TEST(Profile, SyntaxErrorsFollowTheArtefacts) {
    // The count must equal the number of pointers: with fewer pointers the array would end in
    // nulls, which the loop would dereference.
    for (const Profile* p : std::array<const Profile*, 9>{&EN16931, &XRECHNUNG, &XRECHNUNG_CVD, &XRECHNUNG_EXTENSION,
                                                          &PEPPOL_BIS_3, &ZUGFERD_MINIMUM, &ZUGFERD_BASIC_WL,
                                                          &ZUGFERD_BASIC, &ZUGFERD_EXTENDED}) {
        SCOPED_TRACE(p->key);
        const auto ships = [p](std::string_view repository) {
            return std::ranges::any_of(p->artefacts, [&](const auto& a) { return a.repository == repository; });
        };
        // Looks for rule and wording together, since the wording says whose artefact raises the
        // warning.
        const auto raises = [p](std::string_view rule, std::string_view says) {
            return std::ranges::any_of(p->syntax_errors, [&](const auto& r) { return r.rule == rule && r.says == says; });
        };
        const bool kosit = ships("itplr-kosit/validator-configuration-xrechnung");
        const bool peppol = ships("OpenPEPPOL/peppol-bis-invoice-3");
        // Equality tests both directions: the warning must be there when the artefact is shipped
        // and missing when it is not. The two sources are looked at separately, so a profile may
        // have both.
        EXPECT_EQ(raises("CII-SR-452", "KoSIT's configuration reports"), kosit);
        EXPECT_EQ(raises("CII-SR-454", "KoSIT's configuration reports"), kosit);
        EXPECT_EQ(raises("PEPPOL-EN16931-R043", "the Peppol rules report"), peppol);
        EXPECT_EQ(raises("CII-SR-457", "the Peppol rules report"), peppol);
        if (!kosit && !peppol) {
            EXPECT_TRUE(p->syntax_errors.empty());
        }
    }
}

// A term has two printed forms: the label puts the name before the id, the diagnostic form the id
// before the name.
TEST(TermAccessor, LabelAndDiagnosticForm) {
    namespace terms = validation::profile::terms;
    EXPECT_EQ(terms::SELLER_CITY.label(), "Seller city (BT-37)");
    EXPECT_EQ(to_string(terms::SELLER_CITY), "BT-37 Seller city");
    EXPECT_EQ(terms::PAYMENT_INSTRUCTIONS.label(), "PAYMENT INSTRUCTIONS (BG-16)");
    EXPECT_EQ(terms::VAT_RATE.label(), "VAT category rate (BT-119)");
    // The width pads on the right: the text has 22 characters, so two blanks fill it up to 24.
    EXPECT_EQ(to_string(terms::TYPE_CODE, fmt::Spec{.width = 24}), "BT-3 Invoice type code  ");
}

}  // namespace
}  // namespace belvarn::profiles
