/*
 * Turns decimal text into Decimal values without rounding, and prints percentages and quantities.
 * Both parsers let xs_decimal_parts split the text, gather the digits in an integer coefficient
 * held to max_coefficient, and pass it to make_decimal with a scale and a sign. A refusal carries
 * its kind and a copy of the whole text.
 */
#include "core/numeric/numeric.hpp"

#include <algorithm>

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
        // The check above lets c through when only the last digit takes it past the limit, so the
        // sum is tested too.
        if (c > max_coefficient) return std::unexpected(ParseDecimalError{out_of_range, std::string(text)});
    }
    // as many fraction digits as 96 bits and scale 28 hold; the rest would be rounded
    std::uint8_t scale = 0;
    for (const char digit : parts->fraction_digits) {
        // Stopping here is not yet an error: 1 with thirty fraction zeros stops at scale 28 and is
        // still exact.
        if (scale == Decimal::max_scale || c > max_coefficient / 10) break;
        const u128 next = c * 10 + static_cast<unsigned>(digit - '0');
        if (next > max_coefficient) break;
        c = next;
        ++scale;
    }
    // Zeros after the last nonzero digit don't count: 0.50 has one significant fraction digit.
    // npos means there are only zeros or no digits at all.
    const std::size_t last = parts->fraction_digits.find_last_not_of('0');
    const std::size_t significant = last == std::string_view::npos ? 0 : last + 1;
    if (scale < significant) return std::unexpected(ParseDecimalError{inexact, std::string(text)});
    return *make_decimal(c, scale, parts->negative);
}

std::expected<Decimal, ParseDecimalError> parse_scientific(std::string_view text) {
    using enum ParseDecimalError::Kind;
    const auto refuse = [&](ParseDecimalError::Kind kind) {
        return std::unexpected(ParseDecimalError{kind, std::string(text)});
    };
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos) return refuse(not_xs_decimal);
    const auto parts = xs_decimal_parts(text.substr(0, e));
    std::string_view exponent_text = text.substr(e + 1);
    const bool negative_exponent = exponent_text.starts_with('-');
    // Only one sign is removed, so 1e+-3 leaves -3, which fails the digit check.
    if (exponent_text.starts_with('-') || exponent_text.starts_with('+')) exponent_text.remove_prefix(1);
    if (!parts || exponent_text.empty() ||
        !std::ranges::all_of(exponent_text, [](char c) { return c >= '0' && c <= '9'; }))
        return refuse(not_xs_decimal);
    // past a few hundred the answer is out of range or inexact either way
    long exponent = 0;
    // The cap keeps long from overflowing however many exponent digits there are.
    for (const char c : exponent_text) exponent = std::min(exponent * 10 + (c - '0'), 100'000L);
    if (negative_exponent) exponent = -exponent;

    u128 c = 0;
    for (const std::string_view run : {parts->integer_digits, parts->fraction_digits}) {
        for (const char digit : run) {
            if (c > max_coefficient / 10) return refuse(out_of_range);
            c = c * 10 + static_cast<unsigned>(digit - '0');
            if (c > max_coefficient) return refuse(out_of_range);
        }
    }
    // 1.50e1 gives c = 150 and scale 2 - 1 = 1, so 15.0. 1.5e3 gives scale 1 - 3 = -2, and the
    // loop takes 15 to 1500 at scale 0.
    long scale = static_cast<long>(parts->fraction_digits.size()) - exponent;
    for (; scale < 0; ++scale) {
        if (c > max_coefficient / 10) return refuse(out_of_range);
        c *= 10;
    }
    if (scale > Decimal::max_scale) return refuse(inexact);
    return *make_decimal(c, static_cast<std::uint8_t>(scale), parts->negative);
}

std::string to_string(const Percentage& p, const fmt::Spec& spec) { return to_string(normalize(p.value), spec); }

std::string to_string(const Quantity& q, const fmt::Spec& spec) { return to_string(normalize(q.value), spec); }

}  // namespace belvarn::numeric
