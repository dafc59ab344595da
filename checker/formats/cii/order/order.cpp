/*
 * Finds an element's child list by binary search, so parents must stay sorted by name. The span
 * returned views the table itself and copies nothing.
 */
#include "formats/cii/order/order.hpp"

#include "formats/cii/order/order_table.hpp"

#include <algorithm>

namespace belvarn_formats::cii::order {

std::optional<std::span<const std::string_view>> children_of(std::string_view local_name) {
    const auto it = std::ranges::lower_bound(parents, local_name, {}, &Parent::name);
    // The search stops at the first name not less than the one asked for: "IncludedNot" stops at
    // "IncludedNote" and must be refused.
    if (it == parents.end() || it->name != local_name) return std::nullopt;
    return it->children;
}

}  // namespace belvarn_formats::cii::order
