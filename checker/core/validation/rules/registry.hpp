#pragma once
// Looking rules up by identifier across the core registry and the profiles' own rules.

#include "core/validation/validation.hpp"

#include <string_view>

namespace belvarn::validation::rules {

// The first rule whose id canonically equals the given one, in registry order; nullptr
// when no rule matches.
const Rule* explain(std::string_view id);

}  // namespace belvarn::validation::rules
