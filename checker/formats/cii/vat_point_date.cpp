/*
 * Translates three VAT point date codes between CII and the model by searching one shared table,
 * from either side.
 */
#include "formats/cii/vat_point_date.hpp"

#include <array>

namespace belvarn_formats::cii {
namespace {

struct Pair {
    std::string_view cii;    // UNTDID 2475
    std::string_view model;  // UNTDID 2005
};
// No code repeats within a column, so both searches are unambiguous; an added pair must keep that.
inline constexpr std::array<Pair, 3> pairs{{{"5", "3"}, {"29", "35"}, {"72", "432"}}};

}  // namespace

std::optional<std::string_view> vat_point_date_code_from_cii(std::string_view code) {
    for (const Pair& p : pairs) {
        if (p.cii == code) return p.model;
    }
    return std::nullopt;
}

std::optional<std::string_view> vat_point_date_code_to_cii(std::string_view code) {
    for (const Pair& p : pairs) {
        if (p.model == code) return p.cii;
    }
    return std::nullopt;
}

}  // namespace belvarn_formats::cii
