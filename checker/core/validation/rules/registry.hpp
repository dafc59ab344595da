#pragma once
// The core rule registry. The whole catalogue, with every profile's own rules, and
// looking rules up by a user-given identifier are in core/profiles above.

#include "core/validation/rules/category/category.hpp"
#include "core/validation/rules/en16931/en16931.hpp"
#include "core/validation/rules/structural/structural.hpp"
#include "core/validation/validation.hpp"

#include <array>
#include <cstdint>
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

// One row of CORE's index: the canonical key of a rule and its place in CORE.
struct Indexed {
    SplitId key;
    std::uint32_t order = 0;
};
// Sorted by key, then order: the first row of a key is the rule find_core() finds.
std::span<const Indexed> core_index();

// The first rule of CORE whose id canonically equals the key; nullptr when none
// does. Every finding of a report asks, so CORE is binary-searched in a constant index.
const Rule* find_core(const SplitId& key);

}  // namespace belvarn::validation::rules
