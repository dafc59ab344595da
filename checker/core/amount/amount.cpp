/*
 * Turns decimal text into a signed 64-bit count of hundredths, adds such counts and prints them,
 * without floating point. Parsing gathers the digits in an unsigned magnitude and applies the sign
 * last, and printing takes the sign off first, so the most negative value works both ways. A
 * result out of range comes back as an error or an empty optional, never wrapped.
 */
#include "core/amount/amount.hpp"

#include "core/numeric/numeric.hpp"
#include "core/text/text.hpp"

#include <limits>

namespace belvarn::amount {

namespace {

constexpr std::uint8_t decimals = 2;
constexpr std::uint64_t magnitude_limit = std::uint64_t{1} << 63;  // |INT64_MIN|

}  // namespace

std::expected<InvoiceAmount, error::ParseAmountError> InvoiceAmount::parse(std::string_view text) {
    using enum error::ParseAmountError::Kind;
    // The error keeps the text as given, blanks included, not the trimmed view.
    const auto fail = [&](error::ParseAmountError::Kind kind) {
        return std::unexpected(error::ParseAmountError{.kind = kind, .text = std::string(text), .limit = decimals});
    };
    const std::string_view trimmed = text::trim(text);
    if (trimmed.empty()) return fail(empty);
    const auto parts = numeric::xs_decimal_parts(trimmed);
    if (!parts) return fail(not_plain_decimal);
    if (parts->fraction_digits.size() > decimals) return fail(too_many_decimals);  // even "1.000"

    std::uint64_t magnitude = 0;
    // Appends digits: "12.30" goes 1, 12, then 12 * 100 + 30 = 1230. After an overflow magnitude
    // holds a wrapped value, so a false result must end the parse.
    const auto push = [&](std::uint64_t factor, std::uint64_t digit) {
        return !__builtin_mul_overflow(magnitude, factor, &magnitude) &&
               !__builtin_add_overflow(magnitude, digit, &magnitude);
    };
    for (const char c : parts->integer_digits) {
        if (!push(10, static_cast<std::uint64_t>(c - '0'))) return fail(out_of_range);
    }
    // one fraction digit counts as tens: 1.5 is 150 minor units
    const std::string_view f = parts->fraction_digits;
    const std::uint64_t cents = (f.size() > 0 ? static_cast<std::uint64_t>(f[0] - '0') * 10 : 0) +
                                (f.size() > 1 ? static_cast<std::uint64_t>(f[1] - '0') : 0);
    if (!push(100, cents)) return fail(out_of_range);

    // The negative side reaches one further than the positive. "-0.00" comes out as plain 0, since
    // ~0 + 1 wraps to 0.
    if (parts->negative) {
        if (magnitude > magnitude_limit) return fail(out_of_range);
        // negate in unsigned arithmetic: 2^63 itself has no positive int64
        return InvoiceAmount{.minor_units = static_cast<std::int64_t>(~magnitude + 1)};
    }
    if (magnitude > magnitude_limit - 1) return fail(out_of_range);
    return InvoiceAmount{.minor_units = static_cast<std::int64_t>(magnitude)};
}

std::expected<InvoiceAmount, error::ParseAmountError> InvoiceAmount::try_from(std::string text) { return parse(text); }

std::optional<InvoiceAmount> InvoiceAmount::checked_add(InvoiceAmount a, InvoiceAmount b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.minor_units, b.minor_units, &sum)) return std::nullopt;
    return InvoiceAmount{.minor_units = sum};
}

std::string to_string(InvoiceAmount a, const fmt::Spec& spec) {
    const bool negative = a.minor_units < 0;
    // the magnitude in unsigned arithmetic: the most negative value has no positive twin
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(a.minor_units) + 1 : static_cast<std::uint64_t>(a.minor_units);
    std::string out;
    // Written apart from the digits: for -5 the whole part is 0, which could not carry the sign of
    // "-0.05".
    if (negative) out += '-';
    out += std::to_string(magnitude / 100);
    out += '.';
    const auto cents = static_cast<char>(magnitude % 100);
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
    return fmt::number(spec, out);
}

}  // namespace belvarn::amount
