#pragma once
// The decimal type: a 96-bit unsigned coefficient, a sign and a scale of 0..28
// fraction digits. The value is (-1)^negative * coefficient / 10^scale; a value
// keeps the scale it was made with (12.50 stays 12.50), comparison is by value.
//
// Two families of arithmetic:
// - exact (add_exact, sub_exact, mul_exact): the exact result or the reason it
//   cannot be held; rules use them so that they never compare a rounded amount.
// - checked (checked_add, checked_sub, checked_mul, checked_div): the exact result
//   when it fits, otherwise rounded half to even at the largest scale that fits;
//   nothing only when the value cannot be held at all.
// Nothing here allocates except the to_string functions.

#include "core/fmt/fmt.hpp"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace belvarn::numeric {

__extension__ typedef unsigned __int128 u128;

// Made by make_decimal, from_int, parse_decimal or the arithmetic below, which keep
// the scale at most 28; the operations rely on that.
struct Decimal {
    static constexpr std::uint8_t max_scale = 28;

    std::uint32_t lo = 0;   // coefficient bits 0..31
    std::uint32_t mid = 0;  // coefficient bits 32..63
    std::uint32_t hi = 0;   // coefficient bits 64..95
    std::uint8_t scale = 0;
    bool negative = false;
};

// 2^96 - 1 = 79228162514264337593543950335
inline constexpr u128 max_coefficient = (u128{1} << 96) - 1;

// 10^k for k up to 38
constexpr u128 power_of_ten(unsigned k) {
    u128 p = 1;
    for (unsigned i = 0; i < k; ++i) p *= 10;
    return p;
}

constexpr u128 coefficient(const Decimal& d) {
    return (u128{d.hi} << 64) | (u128{d.mid} << 32) | u128{d.lo};
}

constexpr bool is_zero(const Decimal& d) { return d.lo == 0 && d.mid == 0 && d.hi == 0; }

// Nothing when the coefficient needs more than 96 bits or the scale exceeds 28.
// A zero never carries the sign.
constexpr std::optional<Decimal> make_decimal(u128 coefficient, std::uint8_t scale, bool negative = false) {
    if (coefficient > max_coefficient || scale > Decimal::max_scale) return std::nullopt;
    return Decimal{.lo = static_cast<std::uint32_t>(coefficient),
                   .mid = static_cast<std::uint32_t>(coefficient >> 32),
                   .hi = static_cast<std::uint32_t>(coefficient >> 64),
                   .scale = scale,
                   .negative = negative && coefficient != 0};
}

// a whole number, scale 0
constexpr Decimal from_int(std::int64_t value) {
    const bool negative = value < 0;
    // through unsigned: the magnitude of INT64_MIN does not fit int64
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Decimal{.lo = static_cast<std::uint32_t>(magnitude),
                   .mid = static_cast<std::uint32_t>(magnitude >> 32),
                   .negative = negative};
}
// hundredths, scale 2: from_minor_units(1230) is 12.30, as an amount enters arithmetic
constexpr Decimal from_minor_units(std::int64_t minor_units) {
    Decimal d = from_int(minor_units);
    d.scale = 2;
    return d;
}

constexpr Decimal negate(Decimal d) {
    d.negative = !d.negative && !is_zero(d);
    return d;
}
constexpr Decimal abs(Decimal d) {
    d.negative = false;
    return d;
}

// By value: 1 == 1.000, -0 == 0.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
inline bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

// The same value written the same way: value, scale and sign of a non-zero value.
constexpr bool identical(const Decimal& a, const Decimal& b) {
    return coefficient(a) == coefficient(b) && a.scale == b.scale &&
           (a.negative == b.negative || is_zero(a));
}

// The two reasons an exact result cannot be held.
enum class ExactError : std::uint8_t {
    out_of_range,  // the magnitude exceeds 2^96 - 1, the largest the type holds
    inexact,       // it fits only rounded: more digits than 96 bits at scale <= 28 hold
};

// Exact results. The scale is max(scale a, scale b) for sums and differences and
// scale a + scale b for products, lowered only as far as needed to fit, and only by
// dropping zero digits.
std::expected<Decimal, ExactError> add_exact(const Decimal& a, const Decimal& b);
std::expected<Decimal, ExactError> sub_exact(const Decimal& a, const Decimal& b);
std::expected<Decimal, ExactError> mul_exact(const Decimal& a, const Decimal& b);

// Exact when the result fits at the scale above; otherwise rounded half to even at
// the largest lower scale that fits. Nothing when even scale 0 does not hold it.
std::optional<Decimal> checked_add(const Decimal& a, const Decimal& b);
std::optional<Decimal> checked_sub(const Decimal& a, const Decimal& b);
std::optional<Decimal> checked_mul(const Decimal& a, const Decimal& b);

// a / b. When the quotient terminates at a scale whose coefficient fits 96 bits, it
// is exact, at the smallest such scale not below max(0, scale a - scale b)
// (100.00 / 4 is 25.00, 1 / 8 is 0.125). Otherwise it is rounded half to even at
// the largest scale (at most 28) whose coefficient still fits: 100 / 3 is
// 33.333333333333333333333333333 (27 fraction digits: a 28th would not fit 96 bits),
// 1 / 3 is 0.3333333333333333333333333333. Nothing on division by zero and when
// the integer part does not fit (nor its rounding at scale 0).
std::optional<Decimal> checked_div(const Decimal& a, const Decimal& b);

// The largest integer not above d, with scale 0; -2.5 gives -3.
Decimal floor(const Decimal& d);

// Rounded half to even to at most `scale` fraction digits (2.345 to 2 places is
// 2.34, 2.355 is 2.36); a value with fewer digits is returned as it is.
Decimal round_half_even(const Decimal& d, std::uint8_t scale);

// Trailing fraction zeros removed, zero without sign: 19.00 becomes 19.
Decimal normalize(const Decimal& d);

// Plain positional notation with all scale digits, never an exponent, no sign on
// zero: 12.50, -0.05, 100. Writes at most max_chars bytes and returns the end.
inline constexpr std::size_t max_chars = 32;  // "-0." and 28 digits, or "-", 29 digits and "."
char* to_chars(char* out, const Decimal& d);

// The plain text through fmt::number; keeps the value's own scale (100.00).
std::string to_string(const Decimal& d, const fmt::Spec& spec = {});

}  // namespace belvarn::numeric
