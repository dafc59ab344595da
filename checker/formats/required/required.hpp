#pragma once
// Whether the absence of an element is reported: a placeholder stands in the model
// either way, but only a term the declared profile needs is worth an entry.

#include <optional>
#include <string>
#include <string_view>

namespace belvarn_formats::required {

// The reason an absent element is required ("BR-22 requires it"), or nothing when its
// absence is not to be reported. `term` is an entry's term text, such as BG-25[0]/BT-129.
std::optional<std::string> requirement(const std::optional<std::string>& specification_id, std::string_view term);

}  // namespace belvarn_formats::required
