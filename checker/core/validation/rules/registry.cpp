#include "core/validation/rules/registry.hpp"

#include "core/validation/rules/category/category.hpp"
#include "core/validation/rules/en16931/en16931.hpp"
#include "core/validation/rules/structural/structural.hpp"

namespace belvarn::validation::rules {

// Constant data: assembled by the compiler, so there is nothing to build on first
// use and nothing for two threads to race over.
constexpr std::array<const Rule*, 227> CORE = concat(EN16931_RULES, category::ALL, structural::CHECKED,
                                                     structural::STRUCTURAL_BY_TYPE, structural::DECIMAL_PLACES);

}  // namespace belvarn::validation::rules
