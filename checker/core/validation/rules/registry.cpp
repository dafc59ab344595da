#include "core/validation/rules/registry.hpp"

#include "core/profiles/profiles.hpp"
#include "core/validation/rules/category/category.hpp"
#include "core/validation/rules/en16931/en16931.hpp"
#include "core/validation/rules/structural/structural.hpp"

#include <vector>

namespace belvarn::validation::rules {

// Constant data: assembled by the compiler, so there is nothing to build on first
// use and nothing for two threads to race over.
constexpr std::array<const Rule*, 227> CORE = concat(EN16931_RULES, category::ALL, structural::CHECKED,
                                                     structural::STRUCTURAL_BY_TYPE, structural::DECIMAL_PLACES);

std::span<const Rule* const> all() {
    static const std::vector<const Rule*> catalogue = [] {
        std::vector<const Rule*> out(CORE.begin(), CORE.end());
        for (const profile::Profile* p : profiles::ALL) out.insert(out.end(), p->rules.begin(), p->rules.end());
        return out;
    }();
    return catalogue;
}

const Rule* explain(std::string_view id) {
    for (const Rule* rule : all())  // CORE first, then the profiles in order: the search order
        if (canonical_eq(id, rule->id)) return rule;
    return nullptr;
}

std::optional<FoundRestriction> explain_restriction(std::string_view id) {
    for (const profile::Profile* p : {&profiles::XRECHNUNG, &profiles::XRECHNUNG_CVD, &profiles::XRECHNUNG_EXTENSION}) {
        for (const profile::Restriction& r : p->restrictions)
            if (canonical_eq(id, r.id)) return FoundRestriction{&r, p};
    }
    return std::nullopt;
}

}  // namespace belvarn::validation::rules
