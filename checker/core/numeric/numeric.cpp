#include "core/numeric/numeric.hpp"

namespace belvarn::numeric {

std::expected<Decimal, ParseDecimalError> parse_decimal(std::string_view text) {
    using enum ParseDecimalError::Kind;
    const auto parts = xs_decimal_parts(text);
    if (!parts) return std::unexpected(ParseDecimalError{not_xs_decimal, std::string(text)});
    u128 c = 0;
    for (const char digit : parts->integer_digits) {
        // leading zeros cost nothing: c stays 0
        if (c > max_coefficient / 10) return std::unexpected(ParseDecimalError{out_of_range, std::string(text)});
        c = c * 10 + static_cast<unsigned>(digit - '0');
        if (c > max_coefficient) return std::unexpected(ParseDecimalError{out_of_range, std::string(text)});
    }
    // as many fraction digits as 96 bits and scale 28 hold; the rest would be rounded
    std::uint8_t scale = 0;
    for (const char digit : parts->fraction_digits) {
        if (scale == Decimal::max_scale || c > max_coefficient / 10) break;
        const u128 next = c * 10 + static_cast<unsigned>(digit - '0');
        if (next > max_coefficient) break;
        c = next;
        ++scale;
    }
    const std::size_t last = parts->fraction_digits.find_last_not_of('0');
    const std::size_t significant = last == std::string_view::npos ? 0 : last + 1;
    if (scale < significant) return std::unexpected(ParseDecimalError{inexact, std::string(text)});
    return *make_decimal(c, scale, parts->negative);
}

std::string to_string(const Percentage& p, const fmt::Spec& spec) { return to_string(normalize(p.value), spec); }

std::string to_string(const Quantity& q, const fmt::Spec& spec) { return to_string(normalize(q.value), spec); }

}  // namespace belvarn::numeric
