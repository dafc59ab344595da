#include "formats/cii/prohibitions/prohibitions.hpp"

namespace belvarn_formats::cii::prohibitions {

std::optional<std::string_view> forbidden_attribute(std::string_view /*name*/) {
    return std::nullopt;
}

}  // namespace belvarn_formats::cii::prohibitions
