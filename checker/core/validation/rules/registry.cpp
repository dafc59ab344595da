#include "core/validation/rules/registry.hpp"

namespace belvarn::validation::rules {

// Until the profiles and the core registry stand, no rule is known by name.
const Rule* explain(std::string_view) { return nullptr; }

}  // namespace belvarn::validation::rules
