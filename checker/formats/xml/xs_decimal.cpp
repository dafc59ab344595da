/*
 * Parses a text as a decimal and turns the parser's kind of error into a fixed message, so callers
 * get either the value or a text they can show.
 */
#include "core/numeric/numeric.hpp"
#include "formats/xml/xml.hpp"

#include <utility>

namespace belvarn_formats::xml {

std::expected<belvarn::numeric::Decimal, std::string_view> xs_decimal(std::string_view text) {
    auto parsed = belvarn::numeric::parse_decimal(text);
    if (parsed) return *parsed;
    using enum belvarn::numeric::ParseDecimalError::Kind;
    switch (parsed.error().kind) {  // no default: a missing message fails the build
    case not_xs_decimal: return std::unexpected("not an xs:decimal");
    case out_of_range: return std::unexpected("outside the range a decimal holds");
    case inexact: return std::unexpected("more digits than a decimal holds exactly; not rounded");
    }
    // Each case above returns, so control gets here only with a kind that has no case.
    std::unreachable();
}

}  // namespace belvarn_formats::xml
