#pragma once

#include <optional>
#include <string_view>

namespace belvarn_formats::ubl::prohibitions {

// The rule of CEN's UBL binding that fences this written path (the root's name, then the
// prefixed names down to the element, divided by "/") out of the EN 16931 subset; absent when
// none does. The index over the rows is built on the first call, once even when several
// threads make it together.
std::optional<std::string_view> forbidden_path(std::string_view written_path);

// The rule that fences an attribute of this name (as written, compared exactly) out of
// written UBL, wherever it stands; absent when none does.
std::optional<std::string_view> forbidden_attribute(std::string_view name);

}  // namespace belvarn_formats::ubl::prohibitions
