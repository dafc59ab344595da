#pragma once
// The core rule registry. The whole catalogue, with every profile's own rules, and
// looking rules up by a user-given identifier are in core/profiles above.

#include "core/validation/validation.hpp"

#include <array>

namespace belvarn::validation::rules {

// The EN 16931 rules every profile draws on, in run order: the rules module (39),
// the VAT categories (96), the checked structural rules (55), those the model's
// types satisfy (16) and the decimal places (21). The order breaks ties between
// equal findings and is the search order of explanations.
extern const std::array<const Rule*, 227> CORE;

}  // namespace belvarn::validation::rules
