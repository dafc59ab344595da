#include "core/validation/rules/arith/arith.hpp"

namespace belvarn::validation::rules::arith {

namespace {

ArithmeticFailure failure(numeric::ExactError e) {
    switch (e) {
    case numeric::ExactError::out_of_range: return {ArithmeticFailure::Kind::out_of_range};
    case numeric::ExactError::inexact: return {ArithmeticFailure::Kind::too_many_places};
    }
    std::unreachable();
}

}  // namespace

std::string to_string(const ArithmeticFailure& f) { return std::string(hint(f.kind)); }

numeric::Decimal detail::hundredths(i128 minor_units) {
    const bool negative = minor_units < 0;
    numeric::u128 magnitude = negative ? 0 - static_cast<numeric::u128>(minor_units) : static_cast<numeric::u128>(minor_units);
    // only past 2^32 maximal amounts, which no invoice in memory holds: the largest
    // sum that can be written rather than a wrapped one
    if (magnitude > numeric::max_coefficient) magnitude = numeric::max_coefficient;
    return *numeric::make_decimal(magnitude, 2, negative);
}

std::expected<numeric::Decimal, ArithmeticFailure> exact_mul(const numeric::Decimal& a, const numeric::Decimal& b) {
    if (numeric::is_zero(a) || numeric::is_zero(b)) return numeric::Decimal{};
    // The decimal type lowers the scale only as far as the product needs to fit and
    // only over zero digits, which is the same as requiring the dropped places to be
    // divisible by 10^d.
    const auto p = numeric::mul_exact(a, b);
    if (!p) return std::unexpected(failure(p.error()));
    return *p;
}

std::expected<numeric::Decimal, ArithmeticFailure> exact_sub(const numeric::Decimal& a, const numeric::Decimal& b) {
    const auto d = numeric::sub_exact(a, b);
    if (!d) return std::unexpected(failure(d.error()));
    return *d;
}

numeric::Decimal xpath_round(const numeric::Decimal& x) {
    // f = floor(x); the result is f when x - f < 0.5, else f + 1. With the
    // magnitude split into whole units and a fraction: a positive value rounds up
    // from half a unit on, a negative one (whose floor lies a unit further out)
    // only above half a unit.
    const numeric::u128 unit = numeric::power_of_ten(x.scale);
    const numeric::u128 whole = numeric::coefficient(x) / unit;
    const numeric::u128 twice_fraction = numeric::coefficient(x) % unit * 2;
    const bool away = x.negative ? twice_fraction > unit : twice_fraction >= unit;
    // below 2^96 / 10 + 1 whenever there is a fraction: fits
    return *numeric::make_decimal(whole + (away ? 1 : 0), 0, x.negative);
}

std::expected<numeric::Decimal, ArithmeticFailure> derived_vat(const numeric::Decimal& taxable,
                                                               const numeric::Decimal& rate) {
    const auto product = exact_mul(numeric::abs(taxable), rate);
    if (!product) return std::unexpected(product.error());
    const numeric::Decimal cents = xpath_round(*product);
    // an integer over 100, at the smallest scale that holds it
    return numeric::normalize(*numeric::make_decimal(numeric::coefficient(cents), 2, cents.negative));
}

bool within_vat_tolerance(const numeric::Decimal& a, const numeric::Decimal& b) {
    // the exact difference starts at scale <= 28, so it fails only when it lies
    // beyond 2^96 / 10^28 > 1 in magnitude: outside the tolerance
    const auto d = numeric::sub_exact(a, b);
    return d && numeric::abs(*d) < numeric::from_int(1);
}

}  // namespace belvarn::validation::rules::arith
