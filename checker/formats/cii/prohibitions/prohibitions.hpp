#pragma once

#include <optional>
#include <string_view>

namespace belvarn_formats::cii::prohibitions {

// The rule of CEN's CII binding that fences this written path (prefixed names from the root,
// divided by "/") out of the EN 16931 subset; absent when none does. The index over the rows
// is built on the first call.
std::optional<std::string_view> forbidden_path(std::string_view written_path);

// The rule that fences an attribute of this name out of written CII: CII fences none out,
// so the answer is always absent; it fills the attribute slot of the CII schema rules.
std::optional<std::string_view> forbidden_attribute(std::string_view name);

}  // namespace belvarn_formats::cii::prohibitions
