#include "core/validation/rules/registry.hpp"

#include "core/profiles/profiles.hpp"
#include "core/text/text.hpp"

#include <algorithm>
#include <vector>

namespace belvarn::validation::rules {

namespace {

constexpr std::array<Indexed, CORE.size()> core_sorted = [] {
    std::array<Indexed, CORE.size()> out{};
    for (std::size_t i = 0; i < CORE.size(); ++i) {
        out[i] = {split_trailing_number(CORE[i]->id), static_cast<std::uint32_t>(i)};
    }
    std::ranges::sort(out, [](const Indexed& a, const Indexed& b) {
        const auto c = canonical_order(a.key, b.key);
        return c != 0 ? c < 0 : a.order < b.order;
    });
    return out;
}();

// the index is made of the ids as written: they must already be trimmed
static_assert(std::ranges::none_of(CORE, [](const Rule* r) {
    return r->id.empty() || r->id.front() == ' ' || r->id.back() == ' ';
}));

bool key_less(const SplitId& a, const SplitId& b) { return canonical_order(a, b) < 0; }

}  // namespace

std::span<const Rule* const> all() {
    static const std::vector<const Rule*> catalogue = [] {
        std::vector<const Rule*> out(CORE.begin(), CORE.end());
        for (const profile::Profile* p : profiles::ALL) out.insert(out.end(), p->rules.begin(), p->rules.end());
        return out;
    }();
    return catalogue;
}

std::span<const Indexed> core_index() { return core_sorted; }

const Rule* explain(std::string_view id) {
    // the search order: CORE first, then the profiles in order
    const SplitId key = split_trailing_number(text::trim(id));
    const auto it = std::ranges::lower_bound(core_sorted, key, key_less, &Indexed::key);
    if (it != core_sorted.end() && canonical_order(it->key, key) == 0) return CORE[it->order];
    for (const profile::Profile* p : profiles::ALL) {
        for (const Rule* rule : p->rules) {
            if (canonical_order(split_trailing_number(rule->id), key) == 0) return rule;
        }
    }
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
