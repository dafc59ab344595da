// The decimal arithmetic against exact rationals (GMP) over random operands.

#include "core/numeric/decimal.hpp"
#include "core/numeric/numeric.hpp"

#include <gmp.h>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace belvarn::numeric {
namespace {

// Iterations of each random test. The minimum outcome counts at the end of the arithmetic test are
// fractions of it (rounds / 100 is 40), so a much smaller value weakens them as well.
constexpr int rounds = 4000;

// Owns one GMP integer, which starts at 0. Copying is deleted because a member-wise copy would
// share the limb storage and both destructors would clear it.
struct Z {
    mpz_t v;
    Z() { mpz_init(v); }
    ~Z() { mpz_clear(v); }
    Z(const Z&) = delete;
    Z& operator=(const Z&) = delete;
};

// Owns one GMP rational, which starts at 0/1. GMP's rational functions expect lowest terms, so
// code that writes the numerator or denominator directly has to call mpq_canonicalize before
// further rational arithmetic.
struct Q {
    mpq_t v;
    Q() { mpq_init(v); }
    ~Q() { mpq_clear(v); }
    Q(const Q&) = delete;
    Q& operator=(const Q&) = delete;
};

// GMP's _ui functions take an unsigned long, so the value goes in as two 64-bit halves: the high
// one is set and shifted up, then the low one is added. This relies on a 64-bit unsigned long.
void set_u128(mpz_t z, u128 x) {
    mpz_set_ui(z, static_cast<unsigned long>(x >> 64));
    mpz_mul_2exp(z, z, 64);
    mpz_add_ui(z, z, static_cast<unsigned long>(x & ~std::uint64_t{0}));
}

// The reverse of set_u128. mpz_get_ui ignores the sign and returns only low bits, so a larger z
// would lose its top silently; callers pass magnitudes that have gone through fits first.
u128 get_u128(const mpz_t z) {  // z below 2^128
    Z high;
    mpz_tdiv_q_2exp(high.v, z, 64);
    Z low;
    mpz_tdiv_r_2exp(low.v, z, 64);
    return (u128{mpz_get_ui(high.v)} << 64) | mpz_get_ui(low.v);
}

void pow10(mpz_t z, unsigned k) { mpz_ui_pow_ui(z, 10, k); }

// -12.50 has coefficient 1250 and scale 2, becomes -1250/100 and is reduced to -25/2. The scale is
// lost on the way, which is why the oracles take a starting scale as a separate argument.
void set_decimal(mpq_t q, const Decimal& d) {
    Z c;
    set_u128(c.v, coefficient(d));
    if (d.negative) mpz_neg(c.v, c.v);
    Z unit;
    pow10(unit.v, d.scale);
    mpq_set_num(q, c.v);
    mpq_set_den(q, unit.v);
    mpq_canonicalize(q);
}

std::string text_of(const mpq_t q) {
    // The 3 extra bytes hold a minus sign, the slash and the terminating null. mpz_sizeinbase
    // counts no sign and may be one too high, so the string is cut at the first null afterwards.
    std::string s(mpz_sizeinbase(mpq_numref(q), 10) + mpz_sizeinbase(mpq_denref(q), 10) + 3, '\0');
    mpq_get_str(s.data(), 10, q);
    s.resize(s.find('\0'));
    return s;
}

// What a result should be: coefficient, scale and sign.
struct Want {
    u128 coefficient = 0;
    unsigned scale = 0;
    bool negative = false;
};

// Dereferences without a check, so w must satisfy make_decimal's limits; the oracles only return
// coefficients that passed fits and scales up to 28.
Decimal made(const Want& w) { return *make_decimal(w.coefficient, static_cast<std::uint8_t>(w.scale), w.negative); }

// |value| * 10^scale split into floor and the fraction left over
struct Scaled {
    Z floor;
    Q fraction;
};
// -2.345 at scale 2 becomes 234.5, that is floor 234 and fraction 1/2. The sign is dropped here,
// so rounding works on the magnitude and the callers put the sign back from the original value.
void scaled(Scaled& out, const mpq_t value, unsigned scale) {
    Q t;
    mpq_abs(t.v, value);
    Z unit;
    pow10(unit.v, scale);
    mpz_mul(mpq_numref(t.v), mpq_numref(t.v), unit.v);
    // Only the numerator was multiplied, so it may now share factors with the denominator; the
    // subtraction below needs lowest terms.
    mpq_canonicalize(t.v);
    mpz_fdiv_q(out.floor.v, mpq_numref(t.v), mpq_denref(t.v));
    Q whole;
    mpq_set_z(whole.v, out.floor.v);
    mpq_sub(out.fraction.v, t.v, whole.v);
}

// Checks the upper bound only, so z must not be negative; a scaled floor never is.
bool fits(const mpz_t z) {
    Z max;
    set_u128(max.v, max_coefficient);
    return mpz_cmp(z, max.v) <= 0;
}

// rounded half to even: floor, plus one above the half or at it when floor is odd
void round_half_even(mpz_t out, const Scaled& s) {
    mpz_set(out, s.floor.v);
    Q half;
    mpq_set_ui(half.v, 1, 2);
    const int c = mpq_cmp(s.fraction.v, half.v);
    // With a fraction of exactly 1/2, floor 234 stays 234 and floor 235 becomes 236.
    if (c > 0 || (c == 0 && mpz_odd_p(s.floor.v))) mpz_add_ui(out, out, 1);
}

// Walks down from start_scale, and the first scale whose floor fits 96 bits decides. A fraction
// left there means inexact, because a lower scale would only cut more digits. The true magnitude
// is tested before any scaling, so 2^96 - 1 + 0.5 counts as out of range and not as inexact,
// although its integer part fits.
std::expected<Want, ExactError> oracle_exact(const mpq_t value, unsigned start_scale) {
    Q magnitude;
    mpq_abs(magnitude.v, value);
    Q max;
    // Setting the numerator alone is enough, since the denominator is still 1 from mpq_init.
    set_u128(mpq_numref(max.v), max_coefficient);
    if (mpq_cmp(magnitude.v, max.v) > 0) return std::unexpected(ExactError::out_of_range);
    // The cap matters for products, whose scales can add up to 56.
    for (int scale = static_cast<int>(std::min(start_scale, 28u)); scale >= 0; --scale) {
        Scaled s;
        scaled(s, value, static_cast<unsigned>(scale));
        if (!fits(s.floor.v)) continue;
        if (mpq_sgn(s.fraction.v) != 0) return std::unexpected(ExactError::inexact);
        const u128 c = get_u128(s.floor.v);
        return Want{c, static_cast<unsigned>(scale), mpq_sgn(value) < 0 && c != 0};
    }
    return std::unexpected(ExactError::out_of_range);
}

std::optional<Want> oracle_rounded(const mpq_t value, unsigned start_scale) {
    for (int scale = static_cast<int>(std::min(start_scale, 28u)); scale >= 0; --scale) {
        Scaled s;
        scaled(s, value, static_cast<unsigned>(scale));
        Z r;
        round_half_even(r.v, s);
        // The fit is tested after rounding because rounding can carry past the limit. For
        // 79228162514264337593543950335.5 at scale 0 the floor fits, but the tie goes up to the
        // even ...336, which does not, so the result is nothing.
        if (!fits(r.v)) continue;
        const u128 c = get_u128(r.v);
        return Want{c, static_cast<unsigned>(scale), mpq_sgn(value) < 0 && c != 0};
    }
    return std::nullopt;
}

// exact at the smallest scale from `preferred` on that holds the quotient, else rounded
std::optional<Want> oracle_quotient(const mpq_t value, unsigned preferred) {
    for (unsigned scale = preferred; scale <= 28; ++scale) {
        Scaled s;
        scaled(s, value, scale);
        // The scaled value grows with the scale, so once one floor does not fit, no larger scale
        // can.
        if (!fits(s.floor.v)) break;
        // Digits are still missing at this scale: 1 / 8 from scale 0 leaves a fraction at 0, 1 and
        // 2 and comes out even at 3, as 125.
        if (mpq_sgn(s.fraction.v) != 0) continue;
        const u128 c = get_u128(s.floor.v);
        return Want{c, scale, mpq_sgn(value) < 0 && c != 0};
    }
    // Restarts at 28 whatever the preferred scale was: 100 / 3 does not fit there and settles at
    // 27.
    return oracle_rounded(value, 28);
}

// Operands of every size: small and full-width coefficients, zero, the maximum,
// powers of ten; any scale and sign.
Decimal random_decimal(std::mt19937_64& rng) {
    std::uniform_int_distribution<unsigned> pick(0, 99);
    std::uniform_int_distribution<unsigned> bits(0, 96);
    std::uniform_int_distribution<unsigned> scale(0, 28);
    std::uniform_int_distribution<std::uint64_t> any;
    u128 c = 0;
    const unsigned kind = pick(rng);
    // Out of 100 draws about 5 are zero, 5 lie within 2 of the maximum, 5 are powers of ten and
    // the rest are random. Uniform coefficients alone would almost never hit these edges.
    if (kind < 5) {
        c = 0;
    } else if (kind < 10) {
        c = max_coefficient - (any(rng) % 3);
    } else if (kind < 15) {
        c = 1;
        // The exponent stops at 28 because 10^29 is above 2^96 - 1.
        for (unsigned k = std::uniform_int_distribution<unsigned>(0, 28)(rng); k > 0; --k) c *= 10;
    } else {
        // Drawing the bit length first makes short coefficients as frequent as wide ones. A length
        // of 0 gives an empty mask and so another zero.
        const unsigned n = bits(rng);
        c = (u128{any(rng)} << 64 | any(rng)) & ((u128{1} << n) - 1);
    }
    // whole numbers often: sums leave the range only near the top at scale 0
    const auto s = pick(rng) < 25 ? std::uint8_t{0} : static_cast<std::uint8_t>(scale(rng));
    return *make_decimal(c, s, (any(rng) & 1) != 0);
}

std::string describe(const Decimal& a, const Decimal& b) { return to_string(a) + " and " + to_string(b); }

// Uses identical and not ==, so a result of 2.5 where 2.50 is wanted fails although the values are
// equal.
void expect_made(const Decimal& got, const Want& want) {
    EXPECT_TRUE(identical(got, made(want))) << "got " << to_string(got) << ", want " << to_string(made(want));
}

// how often each outcome came up: the operands must reach every branch
struct Outcomes {
    int exact = 0;
    int out_of_range = 0;
    int inexact = 0;
};

template <class Exact>
void check_exact(const std::expected<Decimal, ExactError>& got, const Exact& want, Outcomes& seen) {
    // The tally follows the oracle's verdict, so it measures the operands and not the code under
    // test.
    if (want) ++seen.exact;
    else if (want.error() == ExactError::out_of_range) ++seen.out_of_range;
    else ++seen.inexact;
    // A failed ASSERT leaves only this helper, which keeps the dereference below off an empty
    // result; the calling loop carries on with the next check.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (got) {
        expect_made(*got, *want);
    } else {
        EXPECT_EQ(got.error(), want.error());
    }
}

void check_rounded(const std::optional<Decimal>& got, const std::optional<Want>& want) {
    ASSERT_EQ(got.has_value(), want.has_value());
    if (got) {
        expect_made(*got, *want);
    }
}

TEST(DecimalOracle, ArithmeticMatchesExactRationals) {
    // The fixed seed repeats the same operands on every run with a given standard library, so the
    // outcome minimums below do not fail by chance.
    std::mt19937_64 rng(20261217);
    Outcomes sums;
    Outcomes products;
    int rounded_quotients = 0;
    for (int i = 0; i < rounds; ++i) {
        const Decimal a = random_decimal(rng);
        const Decimal b = random_decimal(rng);
        SCOPED_TRACE(describe(a, b));
        Q x;
        set_decimal(x.v, a);
        Q y;
        set_decimal(y.v, b);
        Q e;

        const unsigned sum_scale = std::max(a.scale, b.scale);
        mpq_add(e.v, x.v, y.v);
        check_exact(add_exact(a, b), oracle_exact(e.v, sum_scale), sums);
        check_rounded(checked_add(a, b), oracle_rounded(e.v, sum_scale));

        mpq_sub(e.v, x.v, y.v);
        check_exact(sub_exact(a, b), oracle_exact(e.v, sum_scale), sums);
        check_rounded(checked_sub(a, b), oracle_rounded(e.v, sum_scale));

        const unsigned product_scale = unsigned{a.scale} + b.scale;
        mpq_mul(e.v, x.v, y.v);
        check_exact(mul_exact(a, b), oracle_exact(e.v, product_scale), products);
        check_rounded(checked_mul(a, b), oracle_rounded(e.v, product_scale));

        // GMP raises a division-by-zero error itself, so a zero divisor must not reach mpq_div.
        if (is_zero(b)) {
            EXPECT_FALSE(checked_div(a, b));
        } else {
            mpq_div(e.v, x.v, y.v);
            check_rounded(checked_div(a, b), oracle_quotient(e.v, a.scale > b.scale ? a.scale - b.scale : 0u));
            // Counts quotients that cannot be held exactly, including those too large to be held
            // at all.
            if (!oracle_exact(e.v, 28)) ++rounded_quotients;
        }

        const int order = mpq_cmp(x.v, y.v);
        // mpq_cmp promises only the sign of its result; comparing that with 0 turns it into a
        // strong_ordering.
        EXPECT_EQ(a <=> b, order <=> 0);
        EXPECT_EQ(a == b, order == 0);
    }
    // Fails when the random operands stop reaching a branch, which would otherwise let the
    // comparisons above pass while testing little.
    for (const Outcomes& seen : {sums, products}) {
        EXPECT_GT(seen.exact, rounds / 10);
        EXPECT_GT(seen.out_of_range, rounds / 100);
        EXPECT_GT(seen.inexact, rounds / 100);
    }
    EXPECT_GT(rounded_quotients, rounds / 10);
}

TEST(DecimalOracle, FloorAndRoundingMatchExactRationals) {
    std::mt19937_64 rng(17);
    std::uniform_int_distribution<unsigned> places(0, 28);
    for (int i = 0; i < rounds; ++i) {
        const Decimal d = random_decimal(rng);
        const auto p = static_cast<std::uint8_t>(places(rng));
        SCOPED_TRACE(to_string(d) + " to " + std::to_string(p));
        Q x;
        set_decimal(x.v, d);

        Z f;
        // Rounds towards minus infinity, as floor must for negative values: -2.5 is -5/2 and gives
        // -3. Plain truncation would give -2.
        mpz_fdiv_q(f.v, mpq_numref(x.v), mpq_denref(x.v));
        Q fq;
        mpq_set_z(fq.v, f.v);
        Q got;
        set_decimal(got.v, floor(d));
        EXPECT_TRUE(mpq_equal(got.v, fq.v)) << text_of(fq.v);
        EXPECT_EQ(floor(d).scale, 0);

        const Decimal r = round_half_even(d, p);
        if (p >= d.scale) {
            EXPECT_TRUE(identical(r, d));
        } else {
            // Dropping at least one digit leaves a coefficient that surely fits, so the oracle
            // settles at its starting scale p and the result has to carry exactly that scale.
            check_rounded(r, oracle_rounded(x.v, p));
        }

        const Decimal n = normalize(d);
        EXPECT_EQ(n, d);
        // Only fraction zeros may go: 19.00 ends at 19, while 100 keeps its zeros because its
        // scale is already 0.
        EXPECT_TRUE(n.scale == 0 || coefficient(n) % 10 != 0);
        EXPECT_FALSE(n.negative && is_zero(n));
    }
}

TEST(DecimalOracle, ParseMatchesExactRationalsAndReadsEveryPrintedValue) {
    std::mt19937_64 rng(4242);
    // Up to 34 digits on either side of the point goes past both the 29 digits of the largest
    // coefficient and the 28 fraction places.
    std::uniform_int_distribution<unsigned> length(0, 34);
    std::uniform_int_distribution<unsigned> digit(0, 9);
    std::uniform_int_distribution<unsigned> pick(0, 9);
    for (int i = 0; i < rounds; ++i) {
        // the printed text reads back as the same value with the same scale
        const Decimal d = random_decimal(rng);
        const std::string printed = to_string(d);
        SCOPED_TRACE(printed);
        const auto back = parse_decimal(printed);
        ASSERT_TRUE(back);
        EXPECT_TRUE(identical(*back, d));

        // a random text: the sign, integer digits, a point, fraction digits with
        // trailing zeros now and then
        std::string text;
        const unsigned sign = pick(rng);
        if (sign == 0) text += '-';
        if (sign == 1) text += '+';
        std::string integer;
        for (unsigned n = length(rng); n > 0; --n) integer += static_cast<char>('0' + digit(rng));
        if (pick(rng) < 3) integer.insert(0, std::string(pick(rng), '0'));
        std::string fraction;
        for (unsigned n = length(rng); n > 0; --n) fraction += static_cast<char>('0' + digit(rng));
        if (pick(rng) < 3) fraction += std::string(pick(rng) * 2, '0');
        // At least one digit is needed, since the expectation below covers only values,
        // out_of_range and inexact, not malformed text.
        if (integer.empty() && fraction.empty()) integer = "0";
        text += integer;
        // A point is now and then written with no fraction after it, as in "5.".
        if (!fraction.empty() || pick(rng) == 0) text += '.' + fraction;
        SCOPED_TRACE(text);

        Q value;
        std::string ratio = sign == 0 ? "-0" : "0";
        // Builds the value without parse_decimal: "-12.50" becomes "-01250/100". The leading 0 is
        // harmless because base 10 is passed explicitly below.
        ratio.append(integer).append(fraction).append("/1").append(fraction.size(), '0');
        ASSERT_EQ(mpq_set_str(value.v, ratio.c_str(), 10), 0) << ratio;
        mpq_canonicalize(value.v);

        // Fraction digits up to the last non-zero one: 1 for "5000", 0 for "000". Only the zeros
        // after it may be dropped without changing the value.
        const std::size_t last = fraction.find_last_not_of('0');
        const unsigned significant = last == std::string::npos ? 0 : static_cast<unsigned>(last + 1);
        // Stands when no scale fits, which means the integer part alone is too large.
        std::expected<Want, ParseDecimalError::Kind> want = std::unexpected(ParseDecimalError::Kind::out_of_range);
        for (int scale = static_cast<int>(std::min<std::size_t>(fraction.size(), 28)); scale >= 0; --scale) {
            Scaled s;
            scaled(s, value.v, static_cast<unsigned>(scale));
            if (!fits(s.floor.v)) continue;
            // The first scale that fits would cut a non-zero digit.
            // 79228162514264337593543950335.5 fits only at scale 0 and has one significant place,
            // so it is inexact here, whereas oracle_exact calls the same value out of range.
            if (static_cast<unsigned>(scale) < significant) {
                want = std::unexpected(ParseDecimalError::Kind::inexact);
            } else {
                const u128 c = get_u128(s.floor.v);
                want = Want{c, static_cast<unsigned>(scale), sign == 0 && c != 0};
            }
            break;
        }
        const auto got = parse_decimal(text);
        ASSERT_EQ(got.has_value(), want.has_value());
        if (got) {
            expect_made(*got, *want);
        } else {
            EXPECT_EQ(got.error().kind, want.error());
        }
    }
}

}  // namespace
}  // namespace belvarn::numeric
