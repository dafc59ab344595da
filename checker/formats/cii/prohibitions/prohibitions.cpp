/*
 * Answers path queries through an index over the rows. The index is a function-local static, so it
 * is built once even when several threads make the first call together.
 */
#include "formats/cii/prohibitions/prohibitions.hpp"

#include "formats/cii/prohibitions/prohibition_rows.hpp"
#include "formats/xml/prohibition_index.hpp"

namespace belvarn_formats::cii::prohibitions {

std::optional<std::string_view> forbidden_path(std::string_view written_path) {
    static const xml::ProhibitionIndex index = xml::ProhibitionIndex::build(rows);
    return index.find(rows, written_path);
}

std::optional<std::string_view> forbidden_attribute(std::string_view /*name*/) {
    return std::nullopt;
}

}  // namespace belvarn_formats::cii::prohibitions
