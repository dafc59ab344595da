#pragma once
// The nine profiles the checker knows, the order they are looked up in, what a
// document's BT-24 declares, and the catalogue of every rule they run. This module
// sits above the profile record and the rules: they never look profiles up.

#include "core/fmt/fmt.hpp"
#include "core/validation/profile/profile.hpp"
#include "core/validation/validation.hpp"

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace belvarn::profiles {

using validation::profile::Profile;

extern const Profile EN16931;
extern const Profile XRECHNUNG;
extern const Profile XRECHNUNG_CVD;
extern const Profile XRECHNUNG_EXTENSION;
extern const Profile PEPPOL_BIS_3;
extern const Profile ZUGFERD_MINIMUM;
extern const Profile ZUGFERD_BASIC_WL;
extern const Profile ZUGFERD_BASIC;
extern const Profile ZUGFERD_EXTENDED;

// Lookup order: ALL, then ZUGFERD.
extern const std::array<const Profile*, 5> ALL;
extern const std::array<const Profile*, 4> ZUGFERD;

// Identifiers of ZUGFeRD 2.0 and early Factur-X that still declare a profile.
struct LegacyId {
    std::string_view specification_id;
    const Profile* profile;
};
extern const std::array<LegacyId, 6> LEGACY;

// The term restrictions the three XRechnung profiles share.
extern const std::array<validation::profile::Restriction, 12> XRECHNUNG_RESTRICTIONS;

// ---- looking a profile up by name ----

// A profile name nobody knows; holds the trimmed text.
struct UnknownProfile {
    std::string text;
};
// "unknown profile {:?}; known: en16931, … (or a profile's full name, an alias, or its BT-24 identifier)"
std::string to_string(const UnknownProfile& e);

// A key, name or alias in any ASCII case, or a BT-24 identifier exactly, looked up
// in the order of ALL, then ZUGFERD, then the legacy identifiers.
std::expected<const Profile*, UnknownProfile> from_str(std::string_view text);

// ---- the catalogue of rules ----

// validation::rules::CORE, then the own rules of each profile of ALL in order.
// Shared records repeat.
std::span<const validation::Rule* const> all_rules();

// The first rule whose id canonically equals the given one: CORE, then the own
// rules of the profiles of ALL; nullptr when none does.
const validation::Rule* explain(std::string_view id);

struct FoundRestriction {
    const validation::profile::Restriction* restriction;
    const Profile* profile;  // the first profile whose list holds it
};
// The first term restriction whose id canonically equals the given one, searched
// in the XRechnung profiles' lists.
std::optional<FoundRestriction> explain_restriction(std::string_view id);

// ---- what a document declares in BT-24 ----

struct Known {
    const Profile* profile;
};
struct Missing {};
struct Unknown {
    std::string text;  // trimmed
};
struct AnotherProcess {
    std::string text;  // trimmed
};
using Declaration = std::variant<Known, Missing, Unknown, AnotherProcess>;

// The profile's name; "no specification identifier (BT-24)"; "unknown specification
// identifier {:?}"; "{:?} is the identifier of another process".
std::string to_string(const Declaration& d, const fmt::Spec& spec = {});

// Exact comparison of the trimmed text with the known identifiers, legacy ones
// included; absent or blank is Missing. Never consults keys, names or aliases.
Declaration classify(std::optional<std::string_view> specification_id);

// ---- profiles as types, for what only a validated invoice may enter ----

struct En16931 {
    static const Profile& profile() { return EN16931; }
};
struct XRechnung {
    static const Profile& profile() { return XRECHNUNG; }
};

}  // namespace belvarn::profiles
