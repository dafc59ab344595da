/*
 * Answers questions about one profile from its tables: which rule ids it checks, which core ids it
 * leaves out, what severity an id carries and whether the relevel table softens a rule. Core::runs
 * is the one filter on the core registry, and check_ids and left_out split the registry with it.
 * Lookups by a caller's id compare canonically, while the core subset is compared byte for byte.
 */
#include "core/validation/profile/profile.hpp"

#include "core/validation/rules/registry.hpp"

#include <algorithm>

namespace belvarn::validation::profile {

std::string TermAccessor::label() const {
    if (term == 0) return std::string(name);
    return std::string(name) + " (" + bt::to_string(bt::BtId{term}) + ")";
}

std::string to_string(const TermAccessor& a, const fmt::Spec& spec) {
    if (a.term == 0) return fmt::padded(spec, a.name);
    // The padding applies to the joined text, so a column width covers identifier and name
    // together.
    return fmt::padded(spec, bt::to_string(bt::BtId{a.term}) + " " + std::string(a.name));
}

// An absent subset admits every id, but a present, empty one admits none.
bool Core::runs(std::string_view rule_id) const {
    return !only || std::ranges::find(*only, rule_id) != only->end();
}

std::vector<std::string_view> Profile::check_ids() const {
    std::vector<std::string_view> out;
    for (const Rule* rule : rules::CORE)
        if (core.runs(rule->id)) out.push_back(rule->id);
    for (const Rule* rule : rules) out.push_back(rule->id);
    for (const Restriction& r : restrictions) out.push_back(r.id);
    return out;
}

bool Profile::checks(std::string_view rule_id) const {
    // The id list is rebuilt on each call, so a loop over many ids is better served by one
    // check_ids result.
    return std::ranges::any_of(check_ids(), [&](std::string_view id) { return RuleId{rule_id}.matches(id); });
}

std::vector<std::string_view> Profile::left_out() const {
    std::vector<std::string_view> out;
    for (const Rule* rule : rules::CORE)
        if (!core.runs(rule->id)) out.push_back(rule->id);
    return out;
}

std::optional<Severity> Profile::severity_of(std::string_view rule_id) const {
    const auto same = [&](std::string_view id) { return canonical_eq(rule_id, id); };
    std::optional<Severity> found;
    if (const auto own = std::ranges::find_if(rules, same, &Rule::id); own != rules.end()) {
        found = (*own)->severity;
    } else if (const auto core_rule = std::ranges::find_if(rules::CORE, same, &Rule::id);
               core_rule != rules::CORE.end()) {
        found = (*core_rule)->severity;  // the whole registry, whatever the core subset
    } else if (std::ranges::any_of(restrictions, same, &Restriction::id)) {
        found = Severity::fatal;
    }
    // Leaving before the relevel lookup keeps an entry for an unknown id from making that id
    // known.
    if (!found) return std::nullopt;
    // The first matching entry wins, as in apply_level_changes, so the answer agrees with the
    // severity a finding ends up with.
    if (const auto change = std::ranges::find_if(relevel, same, &LevelChange::rule); change != relevel.end())
        return change->severity;
    return found;
}

bool Profile::is_conformant_cius() const {
    // the core rules, then the own ones: a relevel entry names one of these or a restriction
    const auto known = [&](std::string_view id) -> const Rule* {
        const auto same = [&](const Rule* rule) { return canonical_eq(id, rule->id); };
        if (const auto core_rule = std::ranges::find_if(rules::CORE, same); core_rule != rules::CORE.end())
            return *core_rule;
        if (const auto own = std::ranges::find_if(rules, same); own != rules.end()) return *own;
        // Null covers restriction ids too; the caller passes over such entries.
        return nullptr;
    };
    // An empty table gives true, and so does one that only raises severities or repeats the
    // defaults.
    return std::ranges::none_of(relevel, [&](const LevelChange& change) {
        const Rule* rule = known(change.rule);
        return rule != nullptr && change.severity > rule->severity;  // a higher value is less severe
    });
}

}  // namespace belvarn::validation::profile
