/*
 * Defines the profiles as compile-time records and answers questions about them. The tables at the
 * top feed the Profile constants, which ALL, ZUGFERD and LOOKUP gather by pointer. classify reads
 * a document's identifier and from_str a name typed by a user; both walk LOOKUP first and LEGACY
 * second, but only from_str accepts keys, names and aliases. all_rules, explain and
 * explain_restriction search the rules and restrictions that the records point to. Order matters
 * throughout, since each search returns its first match.
 */
#include "core/profiles/profiles.hpp"

#include "core/text/text.hpp"
#include "core/validation/profile/terms.hpp"
#include "core/validation/rules/registry.hpp"
#include "core/validation/rules/peppol/peppol.hpp"
#include "core/validation/rules/xrechnung/cvd/cvd.hpp"
#include "core/validation/rules/xrechnung/extension/extension.hpp"
#include "core/validation/rules/xrechnung/xrechnung.hpp"

#include <algorithm>
#include <vector>

namespace belvarn::profiles {
namespace {

using validation::Rule;
using validation::Severity;
using validation::profile::ArtefactRef;
using validation::profile::Core;
using validation::profile::LevelChange;
using validation::profile::Restriction;
using validation::profile::RestrictionKind;
namespace terms = validation::profile::terms;
namespace peppol = validation::rules::peppol;
namespace xrechnung = validation::rules::xrechnung;

// ---- BT-24 identifiers ----

constexpr std::string_view EN16931_ID = "urn:cen.eu:en16931:2017";
constexpr std::string_view XRECHNUNG_ID = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
// This identifier and the extension's both begin with the whole of XRECHNUNG_ID, so a prefix test
// could not tell the three apart; lookups compare the full text.
constexpr std::string_view XRECHNUNG_CVD_ID =
    "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0#compliant#urn:xeinkauf.de:kosit:"
    "xrechnung:cvd_0.9";
constexpr std::string_view XRECHNUNG_EXTENSION_ID =
    "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0#conformant#urn:xeinkauf.de:kosit:"
    "extension:xrechnung_3.0";
constexpr std::string_view PEPPOL_ID = "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
// No profile carries this identifier. classify reports it as AnotherProcess, and from_str refuses
// it like any unknown name.
constexpr std::string_view PEPPOL_SELF_BILLING_ID =
    "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:selfbilling:3.0";
// Unlike BASIC and EXTENDED, this identifier and the next do not build on the EN 16931 one, and
// their two profiles are the ones that name a subset of the core rules.
constexpr std::string_view MINIMUM_ID = "urn:factur-x.eu:1p0:minimum";
constexpr std::string_view BASIC_WL_ID = "urn:factur-x.eu:1p0:basicwl";
constexpr std::string_view BASIC_ID = "urn:cen.eu:en16931:2017#compliant#urn:factur-x.eu:1p0:basic";
constexpr std::string_view EXTENDED_ID = "urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended";

// ---- artefacts ----

constexpr ArtefactRef KOSIT_SCHEMATRON{
    .publisher = "KoSIT", .repository = "itplr-kosit/xrechnung-schematron", .version = "v2.6.0"};
constexpr ArtefactRef KOSIT_CONFIGURATION{
    .publisher = "KoSIT", .repository = "itplr-kosit/validator-configuration-xrechnung", .version = "v2026-08-31"};
constexpr ArtefactRef OPENPEPPOL{.publisher = "OpenPeppol",
                                 .repository = "OpenPEPPOL/peppol-bis-invoice-3",
                                 .version = "5df0eff7c8efafd7c79c0dacce55082d175db759"};

// OPENPEPPOL is listed for XRechnung too, because XRECHNUNG_RULES takes in
// peppol::XRECHNUNG_RULES.
constexpr std::array<ArtefactRef, 4> XRECHNUNG_ARTEFACTS{validation::profile::CEN, KOSIT_SCHEMATRON,
                                                         KOSIT_CONFIGURATION, OPENPEPPOL};
constexpr std::array<ArtefactRef, 2> PEPPOL_ARTEFACTS{validation::profile::CEN, OPENPEPPOL};

// The document-level warnings that the validator configurations report as errors.
using validation::profile::SyntaxError;
constexpr std::string_view KOSIT_SAYS = "KoSIT's configuration reports";
constexpr std::string_view PEPPOL_SAYS = "the Peppol rules report";
// R008 has one entry for Invoice and one for CreditNote. The entry for CrossIndustryInvoice is
// found only in the XRechnung table below, so the Peppol profile does not have it.
constexpr std::array<SyntaxError, 10> PEPPOL_SYNTAX_ERRORS{{
    {"CII-SR-457", PEPPOL_SAYS},  // a second project reference
    {"CII-SR-458", PEPPOL_SAYS},  // a second header invoiced object
    {"CII-SR-474", PEPPOL_SAYS},  // a second line invoiced object
    {"PEPPOL-EN16931-R008", PEPPOL_SAYS, "Invoice"},
    {"PEPPOL-EN16931-R008", PEPPOL_SAYS, "CreditNote"},
    {"PEPPOL-EN16931-R043", PEPPOL_SAYS},
    {"PEPPOL-EN16931-R044", PEPPOL_SAYS},
    {"PEPPOL-EN16931-R053", PEPPOL_SAYS},
    {"PEPPOL-EN16931-R054", PEPPOL_SAYS},
    {"PEPPOL-EN16931-R080", PEPPOL_SAYS},  // a UBL credit note's second project reference
}};
// XRechnung ships KoSIT's configuration and the Peppol rules
constexpr auto XRECHNUNG_SYNTAX_ERRORS = [] {
    // The array has 4 + 10 = 14 slots: the initialisers fill the first four and the copy fills the
    // rest. The 4 in the size and the 4 in the copy must both follow the number of entries written
    // here; a fifth entry alone would still compile, but the copy would overwrite it.
    std::array<SyntaxError, 4 + PEPPOL_SYNTAX_ERRORS.size()> out{{
        {"CII-SR-452", KOSIT_SAYS},
        {"CII-SR-453", KOSIT_SAYS},
        {"CII-SR-454", KOSIT_SAYS},
        // CEN's CII binding knows no rule on empty elements; only KoSIT's applies one there
        {"PEPPOL-EN16931-R008", KOSIT_SAYS, "CrossIndustryInvoice"},
    }};
    std::ranges::copy(PEPPOL_SYNTAX_ERRORS, out.begin() + 4);
    return out;
}();

// ---- names ----

constexpr std::array<std::string_view, 1> EN16931_ALIASES{"core"};
// Aliases match in any ASCII case, and the first profile in LOOKUP that has a match wins, so an
// alias should not repeat another profile's key, name or alias.
constexpr std::array<std::string_view, 2> PEPPOL_ALIASES{"peppol-bis-3", "bis3"};

// These are plain texts that repeat the .name of other profiles. Nothing ties them together at
// compile time, so a renamed profile has to be changed here as well.
constexpr std::array<std::string_view, 2> XRECHNUNG_CONFORMS{"EN 16931", "Peppol BIS Billing 3.0"};
constexpr std::array<std::string_view, 2> XRECHNUNG_CVD_CONFORMS{"EN 16931", "XRechnung 3.0"};
constexpr std::array<std::string_view, 1> XRECHNUNG_EXTENSION_CONFORMS{"XRechnung 3.0"};
constexpr std::array<std::string_view, 1> PEPPOL_CONFORMS{"EN 16931"};

// Only XRECHNUNG_EXTENSION admits these groups; no other profile sets admitted_extensions.
constexpr std::array<std::string_view, 2> EXTENSION_GROUPS{"BG-DEX-01", "BG-DEX-09"};

// ---- own rules ----

// The CVD profile runs the temporary scheme rule last.
constexpr std::array<const Rule*, 8> CVD_RULES{
    &xrechnung::cvd::BR_DE_CVD_01,   &xrechnung::cvd::BR_DE_CVD_02,   &xrechnung::cvd::BR_DE_CVD_03,
    &xrechnung::cvd::BR_DE_CVD_04,   &xrechnung::cvd::BR_DE_CVD_05,   &xrechnung::cvd::BR_DE_CVD_06_A,
    &xrechnung::cvd::BR_DE_CVD_06_B, &xrechnung::cvd::BR_TMP_CVD_01,
};

// The CVD and extension lists are both built on the whole of XRECHNUNG_RULES, so a rule added to
// either source list here reaches all three XRechnung profiles.
constexpr auto XRECHNUNG_RULES = validation::concat(xrechnung::RULES, peppol::XRECHNUNG_RULES);
constexpr auto XRECHNUNG_CVD_RULES = validation::concat(XRECHNUNG_RULES, CVD_RULES);
constexpr auto XRECHNUNG_EXTENSION_RULES = validation::concat(XRECHNUNG_RULES, xrechnung::extension::RULES);
// Pins the list sizes so that a rule gained or lost elsewhere stops the build: 43 shared rules
// plus the 8 of CVD_RULES make 51, and 57 leaves 14 for the extension. One more rule in
// xrechnung::RULES changes the first three counts but not the 63.
static_assert(XRECHNUNG_RULES.size() == 43 && XRECHNUNG_CVD_RULES.size() == 51 &&
              XRECHNUNG_EXTENSION_RULES.size() == 57 && peppol::BIS_RULES.size() == 63);

// ---- restrictions ----

constexpr std::array<std::string_view, 8> XRECHNUNG_TYPE_CODES{"326", "380", "384", "389", "381", "875", "876", "877"};
// All three identifiers are listed because the three profiles share one restriction table. The
// value list of BR-DE-21 is therefore the same whichever of them is run.
constexpr std::array<std::string_view, 3> XRECHNUNG_IDS{XRECHNUNG_ID, XRECHNUNG_EXTENSION_ID, XRECHNUNG_CVD_ID};

// ---- relevel tables ----

constexpr std::array<LevelChange, 4> XRECHNUNG_RELEVEL{{
    {"BR-CL-21", Severity::warning},
    {"BR-CL-23", Severity::warning},
    {"BR-DE-17", Severity::warning},
    {"BR-DE-21", Severity::warning},
}};
// The four changes of XRECHNUNG_RELEVEL plus BR-CL-13. Each table stands alone, so a change meant
// for all XRechnung profiles has to be made in all three.
constexpr std::array<LevelChange, 5> XRECHNUNG_CVD_RELEVEL{{
    {"BR-CL-21", Severity::warning},
    {"BR-CL-23", Severity::warning},
    {"BR-CL-13", Severity::information},
    {"BR-DE-17", Severity::warning},
    {"BR-DE-21", Severity::warning},
}};
// Not simply a longer copy of XRECHNUNG_RELEVEL: BR-CL-21 drops to information here, where the
// other two tables make it a warning.
constexpr std::array<LevelChange, 10> XRECHNUNG_EXTENSION_RELEVEL{{
    {"BR-CL-21", Severity::information},
    {"BR-CL-23", Severity::warning},
    {"BR-CL-24", Severity::information},
    {"BR-CL-10", Severity::information},
    {"BR-CL-11", Severity::information},
    {"BR-CL-25", Severity::information},
    {"BR-CL-26", Severity::information},
    {"BR-CO-16", Severity::information},
    {"BR-DE-17", Severity::warning},
    {"BR-DE-21", Severity::warning},
}};

// ---- core subsets ----

constexpr std::array<std::string_view, 1> MINIMUM_CORE{"BR-CO-15"};
// Contains the single rule of MINIMUM_CORE, BR-CO-15, and five more.
constexpr std::array<std::string_view, 6> BASIC_WL_CORE{"BR-CO-11", "BR-CO-12", "BR-CO-13",
                                                        "BR-CO-14", "BR-CO-15", "BR-CO-16"};

// A text that is a profile's key, name or alias in any ASCII case, or its BT-24 exactly.
bool names(const Profile& p, std::string_view text) {
    // Expects text already trimmed, as from_str passes it; a stray blank would defeat every
    // comparison.
    if (text::ascii_iequals(p.key, text) || text::ascii_iequals(p.name, text)) return true;
    if (std::ranges::any_of(p.aliases, [&](std::string_view a) { return text::ascii_iequals(a, text); })) return true;
    // The identifier is compared with case: EN16931 finds a profile through its key, but
    // URN:CEN.EU:EN16931:2017 finds none.
    return p.specification_id == text;
}

}  // namespace

// A constexpr object at namespace scope would normally be private to this source file. The extern
// declaration in the header gives this table and the profiles below external linkage, so the
// header must stay included and the definitions outside the unnamed namespace. The mandatory rows
// need only a term; the two CodeValues rows also carry their list of values. The ids of those two
// also stand in all three relevel tables, as warnings.
constexpr std::array<Restriction, 12> XRECHNUNG_RESTRICTIONS{{
    {RestrictionKind::Mandatory, "BR-DE-1", &terms::PAYMENT_INSTRUCTIONS},
    {RestrictionKind::Mandatory, "BR-DE-3", &terms::SELLER_CITY},
    {RestrictionKind::Mandatory, "BR-DE-4", &terms::SELLER_POST_CODE},
    {RestrictionKind::Mandatory, "BR-DE-5", &terms::SELLER_CONTACT_POINT},
    {RestrictionKind::Mandatory, "BR-DE-6", &terms::SELLER_CONTACT_PHONE},
    {RestrictionKind::Mandatory, "BR-DE-7", &terms::SELLER_CONTACT_EMAIL},
    {RestrictionKind::Mandatory, "BR-DE-8", &terms::BUYER_CITY},
    {RestrictionKind::Mandatory, "BR-DE-9", &terms::BUYER_POST_CODE},
    {RestrictionKind::Mandatory, "BR-DE-14", &terms::VAT_RATE},
    {RestrictionKind::Mandatory, "BR-DE-15", &terms::BUYER_REFERENCE},
    {RestrictionKind::CodeValues, "BR-DE-17", &terms::TYPE_CODE, XRECHNUNG_TYPE_CODES},
    {RestrictionKind::CodeValues, "BR-DE-21", &terms::SPECIFICATION_ID, XRECHNUNG_IDS},
}};

// The plain core: it sets no rules, restrictions or level changes of its own.
constexpr Profile EN16931{
    .name = "EN 16931",
    .key = "en16931",
    .aliases = EN16931_ALIASES,
    .specification_id = EN16931_ID,
    .artefacts = validation::profile::CEN_ARTEFACTS,
};

// Designated initialisers must follow the order in which Profile declares its members, so a field
// added here has to go in its proper place. With no aliases set, from_str finds this profile by
// key, full name or identifier.
constexpr Profile XRECHNUNG{
    .name = "XRechnung 3.0",
    .key = "xrechnung",
    .specification_id = XRECHNUNG_ID,
    .also_conforms_to = XRECHNUNG_CONFORMS,
    .artefacts = XRECHNUNG_ARTEFACTS,
    .restrictions = XRECHNUNG_RESTRICTIONS,
    .rules = XRECHNUNG_RULES,
    .relevel = XRECHNUNG_RELEVEL,
    .syntax_errors = XRECHNUNG_SYNTAX_ERRORS,
};

// Shares artefacts, restrictions and syntax errors with XRECHNUNG; its rules and level changes are
// its own lists.
constexpr Profile XRECHNUNG_CVD{
    .name = "XRechnung 3.0 CVD",
    .key = "xrechnung-cvd",
    .specification_id = XRECHNUNG_CVD_ID,
    .also_conforms_to = XRECHNUNG_CVD_CONFORMS,
    .artefacts = XRECHNUNG_ARTEFACTS,
    .restrictions = XRECHNUNG_RESTRICTIONS,
    .rules = XRECHNUNG_CVD_RULES,
    .relevel = XRECHNUNG_CVD_RELEVEL,
    .syntax_errors = XRECHNUNG_SYNTAX_ERRORS,
};

constexpr Profile XRECHNUNG_EXTENSION{
    .name = "XRechnung 3.0 Extension",
    .key = "xrechnung-extension",
    .specification_id = XRECHNUNG_EXTENSION_ID,
    .also_conforms_to = XRECHNUNG_EXTENSION_CONFORMS,
    .artefacts = XRECHNUNG_ARTEFACTS,
    .restrictions = XRECHNUNG_RESTRICTIONS,
    .rules = XRECHNUNG_EXTENSION_RULES,
    .admitted_extensions = EXTENSION_GROUPS,
    .relevel = XRECHNUNG_EXTENSION_RELEVEL,
    .syntax_errors = XRECHNUNG_SYNTAX_ERRORS,
};

// Runs a rule list of its own, not one built on XRECHNUNG_RULES, and sets no restrictions or level
// changes.
constexpr Profile PEPPOL_BIS_3{
    .name = "Peppol BIS Billing 3.0",
    .key = "peppol",
    .aliases = PEPPOL_ALIASES,
    .specification_id = PEPPOL_ID,
    .also_conforms_to = PEPPOL_CONFORMS,
    .artefacts = PEPPOL_ARTEFACTS,
    .rules = peppol::BIS_RULES,
    .syntax_errors = PEPPOL_SYNTAX_ERRORS,
};

// Has no rules of its own and names one core rule through .core, which the profiles outside
// MINIMUM and BASIC WL leave unset.
constexpr Profile ZUGFERD_MINIMUM{
    .name = "ZUGFeRD MINIMUM (totals only)",
    .key = "zugferd-minimum",
    .specification_id = MINIMUM_ID,
    .artefacts = validation::profile::CEN_ARTEFACTS,
    .core = Core{MINIMUM_CORE},
};

constexpr Profile ZUGFERD_BASIC_WL{
    .name = "ZUGFeRD BASIC WL (totals only)",
    .key = "zugferd-basic-wl",
    .specification_id = BASIC_WL_ID,
    .artefacts = validation::profile::CEN_ARTEFACTS,
    .core = Core{BASIC_WL_CORE},
};

// Sets neither .core nor rules, so apart from its name, key and identifier it differs from EN16931
// only in having no alias. EXTENDED is set up the same way.
constexpr Profile ZUGFERD_BASIC{
    .name = "ZUGFeRD BASIC (EN 16931 core rules)",
    .key = "zugferd-basic",
    .specification_id = BASIC_ID,
    .artefacts = validation::profile::CEN_ARTEFACTS,
};

constexpr Profile ZUGFERD_EXTENDED{
    .name = "ZUGFeRD EXTENDED (EN 16931 core rules)",
    .key = "zugferd-extended",
    .specification_id = EXTENDED_ID,
    .artefacts = validation::profile::CEN_ARTEFACTS,
};

// The order decides what explain returns: a rule shared by the XRechnung profiles is found through
// XRECHNUNG first. It also fixes the order of the list from all_rules.
constexpr std::array<const Profile*, 5> ALL{&EN16931, &XRECHNUNG, &XRECHNUNG_CVD, &XRECHNUNG_EXTENSION, &PEPPOL_BIS_3};
// None of these four sets rules, which is why all_rules and explain can walk ALL alone and still
// miss nothing.
constexpr std::array<const Profile*, 4> ZUGFERD{&ZUGFERD_MINIMUM, &ZUGFERD_BASIC_WL, &ZUGFERD_BASIC,
                                                &ZUGFERD_EXTENDED};

namespace {
// ALL, then ZUGFERD: the order of every lookup by name or identifier
constexpr std::array<const Profile*, 9> LOOKUP{&EN16931,         &XRECHNUNG,        &XRECHNUNG_CVD,
                                               &XRECHNUNG_EXTENSION, &PEPPOL_BIS_3, &ZUGFERD_MINIMUM,
                                               &ZUGFERD_BASIC_WL, &ZUGFERD_BASIC,   &ZUGFERD_EXTENDED};
// Compares the pointers, so LOOKUP cannot drift from the two lists it joins. A new profile needs
// an entry in both places, and the sizes 5, 4 and 9 here and in the header changed to suit.
static_assert(std::ranges::equal(std::span(LOOKUP).first(5), ALL) &&
              std::ranges::equal(std::span(LOOKUP).last(4), ZUGFERD));
}  // namespace

// BASIC and EXTENDED have two older spellings each, one with # and one with colons as separators.
// They are compared exactly, like the current identifiers.
constexpr std::array<LegacyId, 6> LEGACY{{
    {"urn:zugferd.de:2p0:minimum", &ZUGFERD_MINIMUM},
    {"urn:zugferd.de:2p0:basicwl", &ZUGFERD_BASIC_WL},
    {"urn:cen.eu:en16931:2017#compliant#urn:zugferd.de:2p0:basic", &ZUGFERD_BASIC},
    {"urn:cen.eu:en16931:2017:compliant:factur-x.eu:1p0:basic", &ZUGFERD_BASIC},
    {"urn:cen.eu:en16931:2017#conformant#urn:zugferd.de:2p0:extended", &ZUGFERD_EXTENDED},
    {"urn:cen.eu:en16931:2017:conformant:factur-x.eu:1p0:extended", &ZUGFERD_EXTENDED},
}};

std::string to_string(const UnknownProfile& e) {
    std::string out = "unknown profile " + text::quoted(e.text) + "; known: ";
    for (const Profile* p : LOOKUP) {
        // Compares pointers to leave out the comma before the first key, which works because each
        // profile stands in LOOKUP once.
        if (p != LOOKUP.front()) out += ", ";
        out += p->key;
    }
    out += " (or a profile's full name, an alias, or its BT-24 identifier)";
    return out;
}

std::string to_string(const Declaration& d, const fmt::Spec& spec) {
    // One overload for each alternative of Declaration, all returning std::string as std::visit
    // requires. A new alternative will not compile until it has an overload here.
    struct Text {
        std::string operator()(const Known& k) const { return std::string(k.profile->name); }
        std::string operator()(const Missing&) const { return "no specification identifier (BT-24)"; }
        std::string operator()(const Unknown& u) const {
            return "unknown specification identifier " + text::quoted(u.text);
        }
        std::string operator()(const AnotherProcess& a) const {
            return text::quoted(a.text) + " is the identifier of another process";
        }
    };
    // The spec is applied to the finished text, so a width counts the whole sentence and not just
    // the quoted part.
    return fmt::padded(spec, std::visit(Text{}, d));
}

Declaration classify(std::optional<std::string_view> specification_id) {
    if (!specification_id) return Missing{};
    const std::string_view id = text::trim(*specification_id);
    // A blank identifier counts as absent, so Unknown never holds an empty text.
    if (id.empty()) return Missing{};
    // Only identifiers are compared: a document that declares just en16931 is Unknown here,
    // although from_str accepts that key.
    for (const Profile* p : LOOKUP)
        if (p->specification_id == id) return Known{p};
    for (const LegacyId& legacy : LEGACY)
        if (legacy.specification_id == id) return Known{legacy.profile};
    // Without this test the self-billing identifier would end up as Unknown. id is a view into the
    // caller's text, so these results take a copy that can outlive it.
    if (id == PEPPOL_SELF_BILLING_ID) return AnotherProcess{std::string(id)};
    return Unknown{std::string(id)};
}

std::expected<const Profile*, UnknownProfile> from_str(std::string_view text) {
    // For example, " BIS3 " is trimmed and then matches the alias bis3, which gives PEPPOL_BIS_3.
    const std::string_view wanted = text::trim(text);
    for (const Profile* p : LOOKUP)
        if (names(*p, wanted)) return p;
    // Reached only when no current profile matches, so a legacy identifier cannot hide a current
    // one.
    for (const LegacyId& legacy : LEGACY)
        if (legacy.specification_id == wanted) return legacy.profile;
    // Empty or blank text ends here too, as no key, name, alias or identifier is empty.
    return std::unexpected(UnknownProfile{std::string(wanted)});
}

std::span<const Rule* const> all_rules() {
    // Built once, on the first call, and never changed afterwards, so the returned span stays
    // valid for later callers.
    static const std::vector<const Rule*> catalogue = [] {
        std::vector<const Rule*> out(validation::rules::CORE.begin(), validation::rules::CORE.end());
        // The own rules add 43 + 51 + 57 + 63 = 214 entries after the core. The 43 shared
        // XRechnung rules are in there three times, so the length is not a count of distinct
        // rules.
        for (const Profile* p : ALL) out.insert(out.end(), p->rules.begin(), p->rules.end());
        return out;
    }();
    return catalogue;
}

const Rule* explain(std::string_view id) {
    // the search order: CORE first, then the profiles in order
    const validation::SplitId key = validation::split_trailing_number(text::trim(id));
    // A core rule wins over a profile's rule with an equal id.
    if (const Rule* rule = validation::rules::find_core(key)) return rule;
    for (const Profile* p : ALL) {
        for (const Rule* rule : p->rules) {
            // Both ids are split before they are compared, so the match is canonical and not byte
            // for byte; 0 means equal.
            if (validation::canonical_order(validation::split_trailing_number(rule->id), key) == 0) return rule;
        }
    }
    return nullptr;
}

std::optional<FoundRestriction> explain_restriction(std::string_view id) {
    // All three profiles point to the same table, so as the records stand a match is always
    // reported with XRECHNUNG. The other two matter once their lists differ.
    for (const Profile* p : {&XRECHNUNG, &XRECHNUNG_CVD, &XRECHNUNG_EXTENSION}) {
        // r must stay a reference: its address is returned and has to point into the static table,
        // not to a copy that ends with the loop.
        for (const Restriction& r : p->restrictions)
            if (validation::canonical_eq(id, r.id)) return FoundRestriction{&r, p};
    }
    return std::nullopt;
}

}  // namespace belvarn::profiles
