#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace belvarn_formats::ubl::order {

// The local names of the children an element of this local name may have, in UBL 2.1 schema
// order; absent for a name the table does not know (matched exactly, without prefix).
// Keyed by local name only: every element of that name shares the list, wherever it stands.
std::optional<std::span<const std::string_view>> children_of(std::string_view local_name);

}  // namespace belvarn_formats::ubl::order
