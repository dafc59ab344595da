#pragma once
// Finding the prohibition row that fences a written element out, by its path as written.

#include "formats/xml/rows.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace belvarn_formats::xml {

// The rows listed under the last segment of their path, prefix included ("udt:DateTime"),
// each list in table order. The rows stay in their static table; the index only points.
struct ProhibitionIndex {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::unordered_map<std::string_view, std::vector<std::uint32_t>> by_last_segment;
    // The rows of an absolute context also under their whole path below the root ("context
    // without its first step/path"): a writer asks for every element it writes, and one
    // lookup beats trying each row that ends the same way.
    std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>> by_path_below_root;
    std::vector<bool> anywhere;  // per row: its context is not absolute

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
