#include "formats/required/required.hpp"

#include "core/profiles/profiles.hpp"

#include <algorithm>
#include <array>
#include <variant>

namespace belvarn_formats::required {
namespace {

struct Requirement {
    std::string_view term;
    std::string_view rule;
};

// The terms whose absence leaves a placeholder, and the rule that requires each.
inline constexpr std::array<Requirement, 21> requirements{{
    {"BT-102", "BR-37"}, {"BT-106", "BR-12"},    {"BT-109", "BR-13"}, {"BT-112", "BR-14"}, {"BT-115", "BR-15"},
    {"BT-116", "BR-45"}, {"BT-117", "BR-46"},    {"BT-118", "BR-47"}, {"BT-122", "BR-52"}, {"BT-126", "BR-21"},
    {"BT-129", "BR-22"}, {"BT-130", "BR-23"},    {"BT-131", "BR-24"}, {"BT-136", "BR-41"}, {"BT-141", "BR-43"},
    {"BT-146", "BR-26"}, {"BT-151", "BR-CO-04"}, {"BT-25", "BR-55"},  {"BT-92", "BR-31"},  {"BT-95", "BR-32"},
    {"BT-99", "BR-36"},
}};
static_assert(std::ranges::is_sorted(requirements, {}, &Requirement::term));  // binary search relies on it

std::optional<std::string_view> rule_for(std::string_view term) {
    const auto slash = term.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? term : term.substr(slash + 1);
    const auto it = std::ranges::lower_bound(requirements, last, {}, &Requirement::term);
    if (it == requirements.end() || it->term != last) return std::nullopt;
    return it->rule;
}

// A document that declares no profile this build knows is held to the whole core.
bool declared_profile_runs(const std::optional<std::string>& specification_id, std::string_view rule) {
    const auto declaration = belvarn::profiles::classify(specification_id);
    const auto* known = std::get_if<belvarn::profiles::Known>(&declaration);
    return known == nullptr || known->profile->core.runs(rule);
}

}  // namespace

std::optional<std::string> requirement(const std::optional<std::string>& specification_id, std::string_view term) {
    const auto rule = rule_for(term);
    // sub invoice lines come from UBL only, where the schema decides
    if (term.find("BG-DEX-01[") != std::string_view::npos) {
        if (rule && (*rule == "BR-21" || *rule == "BR-24" || *rule == "BR-41" || *rule == "BR-43")) {
            return std::string("the UBL schema requires it");
        }
        return std::nullopt;
    }
    if (!rule) return std::string("the model requires it");
    if (!declared_profile_runs(specification_id, *rule)) return std::nullopt;
    return std::string(*rule) + " requires it";
}

}  // namespace belvarn_formats::required
