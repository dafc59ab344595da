#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace belvarn_formats::cii::order {

// The local names of the children an element of this local name may have, in D16B schema
// order (a choice lists every alternative); absent for a name the table does not know.
// Keyed by local name only: every element of that name shares the list, wherever it stands.
std::optional<std::span<const std::string_view>> children_of(std::string_view local_name);

}  // namespace belvarn_formats::cii::order
