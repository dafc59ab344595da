#pragma once
// Byte-exact membership in sorted code lists, and the VAT category codes with the
// test whether a set of categories may share one document. The code guards
// themselves are in core/codes/guard.hpp, their tables in core/codes/generated/.

#include "core/fmt/fmt.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace belvarn::codes {

// Exact bytes, case-sensitive, untrimmed. The list must be ascending by bytes
// (string_view compares as unsigned char, a prefix first), as the generated tables are.
constexpr bool contains(std::span<const std::string_view> list, std::string_view code) {
    return std::ranges::binary_search(list, code);
}

// The attachment MIME codes (BT-125) EN 16931 admits; profiles that admit more add theirs.
inline constexpr std::array<std::string_view, 6> MIME{
    "application/pdf",
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "image/jpeg",
    "image/png",
    "text/csv",
};
static_assert(std::ranges::is_sorted(MIME));  // contains() bisects

// UNCL 5305. The enumeration's order (S first) is the order categories sort in.
enum class VatCategory : std::uint8_t { S, Z, E, AE, K, G, O, L, M, B };

inline constexpr std::array<VatCategory, 10> VAT_CATEGORIES{
    VatCategory::S, VatCategory::Z, VatCategory::E, VatCategory::AE, VatCategory::K,
    VatCategory::G, VatCategory::O, VatCategory::L, VatCategory::M, VatCategory::B,
};

std::string_view code(VatCategory c);
std::string to_string(VatCategory c, const fmt::Spec& spec = {});

// The category whose code equals the text exactly: "ae" and "S " name none.
std::optional<VatCategory> from_code(std::string_view text);

// Why two categories used by one document exclude each other.
struct CategoryConflict {
    std::span<const std::string_view> rules;  // never empty
    std::string_view reason;
    VatCategory first;
    VatCategory second;
};
std::string to_string(const CategoryConflict& c, const fmt::Spec& spec = {});

// The categories used by one document, in any order, repeats allowed: nothing when
// they may share it, else the first conflict (O with anything else before B with S).
std::optional<CategoryConflict> can_share_document(std::span<const VatCategory> categories);

}  // namespace belvarn::codes
