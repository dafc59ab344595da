#pragma once
// The profile record: one specification the checker checks against, with the
// BT-24 identifier that declares it, the core rules it runs, its own rules, its
// term restrictions, the extension groups it admits and the severities it changes.
// The nine profiles themselves, and looking them up, are in core/profiles above.

#include "core/bt/bt.hpp"
#include "core/edition/edition.hpp"
#include "core/fmt/fmt.hpp"
#include "core/validation/artefact.hpp"
#include "core/validation/validation.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::profile {

// ---- the business terms a restriction examines ----

// One value a term accessor yields: where it sits and the text as read (absent
// when the term is).
struct Slot {
    bt::Path path;
    std::optional<std::string> value;
};

using Getter = std::vector<Slot> (*)(const invoice::Invoice&);

struct TermAccessor {
    std::string_view name;  // "Seller city"
    Getter get = nullptr;
    std::uint16_t term = 0;  // the business term, 0 for none

    // "Seller city (BT-37)", or the bare name without a term
    std::string label() const;
};
// the diagnostic form: "BT-37 Seller city", or the bare name without a term
std::string to_string(const TermAccessor& a, const fmt::Spec& spec = {});

// ---- term restrictions ----

enum class RestrictionKind : std::uint8_t {
    Mandatory,   // "{} shall be present"
    NotUsed,     // "{} shall not be used"
    CodeValues,  // "{} shall be one of: {}"
};

struct Restriction {
    RestrictionKind kind = RestrictionKind::Mandatory;
    std::string_view id;  // the rule id its findings carry
    const TermAccessor* accessor = nullptr;
    std::span<const std::string_view> allowed{};  // CodeValues only, in message order
};

// ---- the core rules a profile runs ----

struct Core {
    std::optional<std::span<const std::string_view>> only{};  // absent: every core rule

    // Exact bytes: the subset names registry ids, never user input.
    bool runs(std::string_view rule_id) const;
};

// A severity the profile imposes on one rule's findings.
struct LevelChange {
    std::string_view rule;
    Severity severity = Severity::fatal;
};

// A document-level warning (a further occurrence of a once-only element, an empty
// element, an indicator not written literally) that a validator configuration or
// rule set the profile ships with reports as an error.
struct SyntaxError {
    std::string_view rule;  // "CII-SR-452"
    std::string_view says;  // who reports it, for the message: "KoSIT's configuration reports"
    std::string_view root{};  // only below this document element; any when empty
};

// ---- the profile ----

struct Profile {
    std::string_view name;  // "XRechnung 3.0"
    std::string_view key;   // "xrechnung"
    std::span<const std::string_view> aliases{};
    std::string_view specification_id;  // BT-24
    std::span<const std::string_view> also_conforms_to{};  // profile names, informational
    std::span<const ArtefactRef> artefacts{};
    std::span<const Restriction> restrictions{};
    std::span<const Rule* const> rules{};  // its own, run after the core rules
    std::span<const std::string_view> admitted_extensions{};  // "BG-DEX-01"
    std::span<const LevelChange> relevel{};
    Core core{};
    edition::Edition edition = edition::Edition::en16931_2017_a1_2019;
    std::span<const SyntaxError> syntax_errors{};

    // The core ids the core subset admits (registry order), then the own rules'
    // ids, then the restriction ids.
    std::vector<std::string_view> check_ids() const;
    // Whether some id of check_ids canonically equals the given one.
    bool checks(std::string_view rule_id) const;
    // The core ids the core subset excludes, in registry order.
    std::vector<std::string_view> left_out() const;
    // The own rule's default, else the core rule's, else fatal for a restriction,
    // then the first relevel entry; none for an id the checker does not know here.
    std::optional<Severity> severity_of(std::string_view rule_id) const;
    // False when the relevel table makes some known rule less severe than its default.
    bool is_conformant_cius() const;

    // The profile's run: core and own rules, extension findings, restrictions,
    // the relevel table; see run.cpp.
    ValidationReport validate(const invoice::Invoice& invoice) const;
};

}  // namespace belvarn::validation::profile
