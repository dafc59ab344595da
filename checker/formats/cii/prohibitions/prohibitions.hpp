#pragma once

#include <optional>
#include <string_view>

namespace belvarn_formats::cii::prohibitions {

// The rule that fences an attribute of this name out of written CII: CII fences none out,
// so the answer is always absent; it fills the attribute slot of the CII schema rules.
std::optional<std::string_view> forbidden_attribute(std::string_view name);

}  // namespace belvarn_formats::cii::prohibitions
