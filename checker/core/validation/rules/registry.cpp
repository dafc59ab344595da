/*
 * Builds at compile time an index of CORE sorted by the canonical key of each rule's id, then
 * answers lookups with a binary search whose hit leads back to the rule's place in CORE.
 */
#include "core/validation/rules/registry.hpp"

#include <algorithm>

namespace belvarn::validation::rules {

namespace {

constexpr std::array<Indexed, CORE.size()> core_sorted = [] {
    std::array<Indexed, CORE.size()> out{};
    for (std::size_t i = 0; i < CORE.size(); ++i) {
        out[i] = {split_trailing_number(CORE[i]->id), static_cast<std::uint32_t>(i)};
    }
    // std::ranges::sort is not stable, so equal keys are ordered by their place in CORE;
    // lower_bound then lands on the earliest rule.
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

std::span<const Indexed> core_index() { return core_sorted; }

const Rule* find_core(const SplitId& key) {
    const auto it = std::ranges::lower_bound(core_sorted, key, key_less, &Indexed::key);
    if (it != core_sorted.end() && canonical_order(it->key, key) == 0) return CORE[it->order];
    return nullptr;
}

}  // namespace belvarn::validation::rules
