#pragma once
// The arithmetic rule checks share. It is exact: nothing is rounded except where a
// rule prescribes it (the XPath rounding of derived VAT), and a result the decimal
// type can hold only rounded is a failure, so that a rule says it cannot check an
// amount instead of reporting a difference that rounding made.

#include "core/amount/amount.hpp"
#include "core/numeric/decimal.hpp"

#include <concepts>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>

namespace belvarn::validation::rules::arith {

struct ArithmeticFailure {
    enum class Kind : std::uint8_t {
        out_of_range,     // the exact result lies outside the range of the decimal type
        too_many_places,  // it needs more than 28 decimal places (or more significant digits)
    };
    Kind kind;
};

// The fixed hint of the finding a rule records instead of a comparison.
constexpr std::string_view hint(ArithmeticFailure::Kind kind) {
    switch (kind) {  // no default: a missing hint fails the build
    case ArithmeticFailure::Kind::out_of_range:
        return "The expected amount exceeds the range of a decimal, so it cannot be checked.";
    case ArithmeticFailure::Kind::too_many_places:
        return "The expected amount needs more than the 28 decimal places a decimal holds, so it cannot be checked "
               "exactly.";
    }
    std::unreachable();
}
std::string to_string(const ArithmeticFailure& f);

// An amount enters arithmetic with its minor units as coefficient and scale 2.
constexpr numeric::Decimal to_decimal(amount::InvoiceAmount a) { return numeric::from_minor_units(a.minor_units); }

namespace detail {
__extension__ typedef __int128 i128;
numeric::Decimal hundredths(i128 minor_units);
}  // namespace detail

// The exact sum with scale 2, starting from 0.00; never fails: 2^32 maximal
// amounts still fit 96 bits, far more than any invoice holds in memory.
template <std::ranges::input_range R>
    requires std::convertible_to<std::ranges::range_reference_t<R>, amount::InvoiceAmount>
numeric::Decimal exact_sum(R&& amounts) {
    detail::i128 sum = 0;  // cannot overflow before 2^64 amounts
    for (const amount::InvoiceAmount a : amounts) sum += a.minor_units;
    return detail::hundredths(sum);
}
inline numeric::Decimal exact_sum(std::initializer_list<amount::InvoiceAmount> amounts) {
    return exact_sum(std::ranges::subrange(amounts.begin(), amounts.end()));
}

// The exact product; zero (scale 0) when either operand is zero.
std::expected<numeric::Decimal, ArithmeticFailure> exact_mul(const numeric::Decimal& a, const numeric::Decimal& b);

// The exact difference a - b.
std::expected<numeric::Decimal, ArithmeticFailure> exact_sub(const numeric::Decimal& a, const numeric::Decimal& b);

// XPath round(): halves go toward positive infinity (2.5 gives 3, -2.5 gives -2);
// an integral decimal with scale 0.
numeric::Decimal xpath_round(const numeric::Decimal& x);

// |taxable| x rate / 100 rounded half up to cents, with the smallest scale that
// holds it (1.91, 1.5, 2): the rate is a percentage, the taxable amount's sign is
// ignored.
std::expected<numeric::Decimal, ArithmeticFailure> derived_vat(const numeric::Decimal& taxable,
                                                               const numeric::Decimal& rate);

// |a - b| < 1, exactly; a difference of 1.00 is outside.
bool within_vat_tolerance(const numeric::Decimal& a, const numeric::Decimal& b);

}  // namespace belvarn::validation::rules::arith
