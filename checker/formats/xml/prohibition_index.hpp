#pragma once
// Finding the prohibition row that fences a written element out, by its path as written.

#include "formats/xml/rows.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace belvarn_formats::xml {

// The rows listed under the last segment of their path, prefix included ("udt:DateTime"),
// each list in table order. The rows stay in their static table; the index only points.
struct ProhibitionIndex {
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> by_last_segment;

    static ProhibitionIndex build(std::span<const ProhibitionRow> rows);

    // The rule of the first row that matches the written path (names as written from the
    // root, divided by "/"); `rows` must be the table the index was built from.
    std::optional<std::string_view> find(std::span<const ProhibitionRow> rows,
                                         std::string_view written_path) const;
};

// Whether a row fences out this written path: an absolute context's first step matches the
// root by local name, everything else is compared as written.
bool matches(const ProhibitionRow& row, std::string_view written_path);

}  // namespace belvarn_formats::xml
