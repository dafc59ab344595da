/*
 * Splits a text at its first point into a sign, integer digits and fraction digits. The digits are
 * views into the caller's text, so they must not outlive it.
 */
#include "core/numeric/numeric.hpp"

#include <algorithm>

namespace belvarn::numeric {

std::optional<DecimalParts> xs_decimal_parts(std::string_view text) {
    DecimalParts parts;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        parts.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    parts.integer_digits = text.substr(0, point);
    if (point != std::string_view::npos) parts.fraction_digits = text.substr(point + 1);
    const auto digits = [](std::string_view s) {
        return std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
    };
    // One side may be empty but not both. 1.2.3 fails the next check, its fraction being 2.3.
    if (parts.integer_digits.empty() && parts.fraction_digits.empty()) return std::nullopt;
    if (!digits(parts.integer_digits) || !digits(parts.fraction_digits)) return std::nullopt;
    return parts;
}

}  // namespace belvarn::numeric
