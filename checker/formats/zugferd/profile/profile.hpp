#pragma once
// The profile of a hybrid invoice, as its BT-24 or its XMP conformance level names it.

#include "core/fmt/fmt.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn_formats::zugferd::profile {

struct Profile {
    enum Kind : std::uint8_t { Minimum, BasicWl, Basic, En16931, Extended, XRechnung, Unknown };
    Kind kind = Unknown;

    // The text after its last colon, else the whole text, folded; Unknown when neither names one.
    static Profile parse(std::string_view text);
    // The first keyword found anywhere in a folded text.
    static std::optional<Profile> from_fold(std::string_view folded);

    friend bool operator==(const Profile&, const Profile&) = default;
};

// "MINIMUM", "BASIC WL", ..., "UNKNOWN", padded as the request says.
std::string to_string(Profile p, const belvarn::fmt::Spec& spec = {});
// The variant name: "Minimum", "BasicWl", ..., "Unknown".
std::string_view debug_name(Profile p);

// The alphanumeric characters (digits included) in full Unicode lower case, in order;
// everything else dropped: "Basic WL" folds to "basicwl".
std::string fold(std::string_view text);

}  // namespace belvarn_formats::zugferd::profile
