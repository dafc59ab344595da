#pragma once
// Identifiers and document references of the invoice model.

#include <optional>
#include <string>
#include <string_view>

namespace belvarn::identifier {

// A document reference is held as the text read (EN 16931 data type Document Reference).
using DocumentReference = std::string;

struct Identifier {
    std::string content{};
    std::optional<std::string> scheme{};          // the -1 sub-term, such as BT-29-1
    std::optional<std::string> scheme_version{};  // item classification only (BT-158-2)

    static constexpr std::string_view type_description = "struct Identifier";

    // content taken over, scheme copied, no scheme version
    static Identifier schemed(std::string content, std::string_view scheme);

    friend bool operator==(const Identifier&, const Identifier&) = default;
};

}  // namespace belvarn::identifier
