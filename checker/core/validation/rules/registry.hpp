#pragma once
// The core rule registry, the whole catalogue, and looking rules and term
// restrictions up by a user-given identifier.

#include "core/validation/profile/profile.hpp"
#include "core/validation/rules/category/category.hpp"
#include "core/validation/rules/en16931/en16931.hpp"
#include "core/validation/rules/structural/structural.hpp"
#include "core/validation/validation.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace belvarn::validation::rules {

// The EN 16931 rules every profile draws on, in run order: the rules module (39),
// the VAT categories (96), the checked structural rules (55), those the model's
// types satisfy (16) and the decimal places (21). The order breaks ties between
// equal findings and is the search order of explanations.
inline constexpr std::array<const Rule*, 227> CORE =
    concat(EN16931_RULES, category::ALL, structural::CHECKED, structural::STRUCTURAL_BY_TYPE,
           structural::DECIMAL_PLACES);

// The catalogue: CORE, then the own rules of each profile of profiles::ALL in
// order. Shared records repeat.
std::span<const Rule* const> all();

// The first rule whose id canonically equals the given one: CORE, then the own
// rules of the profiles of profiles::ALL; nullptr when none does. Every finding of a
// report asks: CORE is binary-searched in a constant index, and the profiles' rules
// are compared by key without trimming each of them again.
const Rule* explain(std::string_view id);

// One row of CORE's index: the canonical key of a rule and its place in CORE.
struct Indexed {
    SplitId key;
    std::uint32_t order = 0;
};
// Sorted by key, then order: the first row of a key is the rule explain() finds.
std::span<const Indexed> core_index();

struct FoundRestriction {
    const profile::Restriction* restriction;
    const profile::Profile* profile;  // the first profile whose list holds it
};
// The first term restriction whose id canonically equals the given one, searched
// in the XRechnung profiles' lists.
std::optional<FoundRestriction> explain_restriction(std::string_view id);

}  // namespace belvarn::validation::rules
