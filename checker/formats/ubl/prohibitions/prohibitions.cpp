#include "formats/ubl/prohibitions/prohibitions.hpp"

#include "formats/ubl/prohibitions/prohibition_rows.hpp"
#include "formats/xml/prohibition_index.hpp"

#include <algorithm>

namespace belvarn_formats::ubl::prohibitions {

std::optional<std::string_view> forbidden_path(std::string_view written_path) {
    // a function-local static: its initialisation runs once, and concurrent first callers wait for it
    static const xml::ProhibitionIndex index = xml::ProhibitionIndex::build(rows);
    return index.find(rows, written_path);
}

std::optional<std::string_view> forbidden_attribute(std::string_view name) {
    const auto it = std::ranges::find(attributes, name, &AttributeRow::name);
    if (it == attributes.end()) return std::nullopt;
    return it->rule;
}

}  // namespace belvarn_formats::ubl::prohibitions
