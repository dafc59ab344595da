/*
 * Checks decimal parsing, printing, comparison, rounding and arithmetic against hand-written
 * tables, with many rows placed at the 96-bit limit, at scale 28 or on a rounding tie. Operands
 * given as text are read by dec, so a parser fault also shows up in the tests that follow the
 * parser's own. Results are mostly compared as plain text, which keeps the scale, so 19.00 and 19
 * count as different answers. The sum, difference and product tables share expect_rows, which runs
 * the exact and the checked operation on the same operands and holds them to one row.
 */
#include "core/amount/amount.hpp"
#include "core/numeric/decimal.hpp"
#include "core/numeric/numeric.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>

namespace belvarn::numeric {
namespace {

// A text that does not parse is reported and replaced by zero, so the test goes on without
// dereferencing an empty result. The failure message names the text, since the mismatch that
// follows would only show a 0.
Decimal dec(std::string_view text) {
    const auto d = parse_decimal(text);
    if (!d) ADD_FAILURE() << "not a decimal: " << text;
    return d.value_or(Decimal{});
}

// the plain text keeps the scale: "19.00" and "19" differ here
std::string plain(const Decimal& d) { return to_string(d); }

TEST(ParseDecimal, IsExactOrNamesTheFault) {
    using enum ParseDecimalError::Kind;
    struct Case {
        std::string_view text;
        // The text differs from the input where parsing drops a plus sign, leading zeros or
        // fraction zeros that do not fit.
        std::expected<std::string_view, ParseDecimalError::Kind> want;  // the plain text back
    };
    // For 7922816251426433759354395033.50 two places would need the coefficient
    // 792281625142643375935439503350, which is too large. Dropping the final zero leaves
    // 79228162514264337593543950335, exactly the maximum. With .55 the dropped digit is not zero,
    // so that row is inexact.
    const Case cases[] = {
        {"12.50", "12.50"},
        {"-0.05", "-0.05"},
        {"+.5", "0.5"},
        {"5.", "5"},
        {"000012.50", "12.50"},  // leading zeros do not count
        {"-0.00", "0.00"},       // no negative zero
        {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},  // 28 places
        {"0.00000000000000000000000000001", std::unexpected(inexact)},         // a 29th significant one
        {"1.0000000000000000000000000000000000", "1.0000000000000000000000000000"},  // zeros beyond 28
        {"79228162514264337593543950335", "79228162514264337593543950335"},  // 2^96 - 1
        {"79228162514264337593543950336", std::unexpected(out_of_range)},
        {"-79228162514264337593543950335.000", "-79228162514264337593543950335"},  // zeros dropped to fit
        {"79228162514264337593543950335.5", std::unexpected(inexact)},  // the integer part fits
        {"7922816251426433759354395033.5", "7922816251426433759354395033.5"},
        {"7922816251426433759354395033.55", std::unexpected(inexact)},  // 96 bits hold one place
        {"7922816251426433759354395033.50", "7922816251426433759354395033.5"},
        {"1000000000000000000000000000000", std::unexpected(out_of_range)},
        {"00000000000000000000000000000000000001", "1"},
        {"", std::unexpected(not_xs_decimal)},
        {" 1", std::unexpected(not_xs_decimal)},  // no trimming
        {"1e3", std::unexpected(not_xs_decimal)},
        {"1,5", std::unexpected(not_xs_decimal)},
        {"-", std::unexpected(not_xs_decimal)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parse_decimal(c.text);
        // Guards both dereferences below. A mismatch ends the whole test, so later rows do not run
        // until this one passes.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(plain(*got), *c.want);
        } else {
            EXPECT_EQ(got.error().kind, c.want.error());
            // The error carries the input as it was given, including the leading space of " 1".
            EXPECT_EQ(got.error().text, c.text);
        }
    }
}

TEST(Decimal, PrintsPlainWithItsOwnScale) {
    struct Case {
        std::expected<Decimal, int> value;
        std::string_view want;
    };
    // The two rows with the int64 minimum cover a magnitude, 9223372036854775808, that only fits
    // unsigned. For -5 minor units the coefficient has one digit but the scale is 2, so printing
    // must pad to -0.05. A zero made with a negative sign prints without it.
    const Case cases[] = {
        {from_minor_units(10000), "100.00"},
        {from_minor_units(-5), "-0.05"},
        {from_minor_units(0), "0.00"},
        {from_minor_units(std::numeric_limits<std::int64_t>::min()), "-92233720368547758.08"},
        {from_int(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {*make_decimal(max_coefficient, 28), "7.9228162514264337593543950335"},
        {*make_decimal(max_coefficient, 0, true), "-79228162514264337593543950335"},
        {*make_decimal(1, 28, true), "-0.0000000000000000000000000001"},
        {*make_decimal(0, 3, true), "0.000"},
        {*make_decimal(120, 1), "12.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(plain(*c.value), c.want);
    }
    // One step past each limit of make_decimal: a coefficient of 2^96, then a scale of 29.
    EXPECT_FALSE(make_decimal(max_coefficient + 1, 0));
    EXPECT_FALSE(make_decimal(1, 29));
}

TEST(Decimal, TextFormsAreNormalised) {
    struct Case {
        std::string_view text;
        std::string_view spec;
        std::string_view want;
    };
    // With no precision in the spec the trailing zeros go. A precision is a minimum number of
    // fraction digits: .2 keeps 19.00 and leaves 7.125 whole. "*<6.1" asks for one digit, left
    // aligned in six columns filled with asterisks, hence 19.0**.
    const Case cases[] = {
        {"19.00", "", "19"},       {"0.50", "", "0.5"},       {"7.125", "", "7.125"},
        {"0.000", "", "0"},        {"-0.0", "", "0"},         {"-1.10", "", "-1.1"},
        {"100", "", "100"},        {"19.00", ".2", "19.00"},  {"7.125", ".2", "7.125"},  // never cut
        {"0.50", ">6", "   0.5"},  {"19.00", "*<6.1", "19.0**"},
        {"1.0000000000000000000000000000", "", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " {" + std::string(c.spec) + "}");
        const auto spec = fmt::parse_spec(c.spec);
        ASSERT_TRUE(spec);
        const Decimal d = dec(c.text);
        // The three wrapper types have to print alike, so one expected text serves them all. They
        // differ from to_string on a bare Decimal, which keeps 19.00.
        EXPECT_EQ(to_string(Percentage{d}, *spec), c.want);
        EXPECT_EQ(to_string(Quantity{d}, *spec), c.want);
        EXPECT_EQ(amount::to_string(amount::UnitPriceAmount{d}, *spec), c.want);
    }
}

TEST(Decimal, ComparesByValue) {
    struct Case {
        std::string_view a;
        std::string_view b;
        std::strong_ordering want;
    };
    // 79228162514264337593543950335 and 7.9228162514264337593543950335 share one coefficient and
    // differ only in scale, so comparing coefficients alone would call them equal. The pair -2.5
    // and -2.49999 checks that the order of magnitudes is turned round for negative values.
    const Case cases[] = {
        {"1", "1.000", std::strong_ordering::equal},
        {"-0.00", "0", std::strong_ordering::equal},
        {"2.5", "2.49999", std::strong_ordering::greater},
        {"-2.5", "-2.49999", std::strong_ordering::less},
        {"-0.01", "0", std::strong_ordering::less},
        {"79228162514264337593543950335", "7.9228162514264337593543950335", std::strong_ordering::greater},
        {"0.0000000000000000000000000001", "0", std::strong_ordering::greater},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " <=> " + std::string(c.b));
        EXPECT_EQ(dec(c.a) <=> dec(c.b), c.want);
        // Comparing 0 with an ordering swaps less and greater and leaves equal alone, which is the
        // answer expected for exchanged operands.
        EXPECT_EQ(dec(c.b) <=> dec(c.a), 0 <=> (c.want));  // reversed
        EXPECT_EQ(dec(c.a) == dec(c.b), c.want == 0);
    }
    // identical is stricter than ==: a different scale tells two equal values apart, but the sign
    // of a zero does not.
    EXPECT_FALSE(identical(dec("1"), dec("1.0")));
    EXPECT_TRUE(identical(dec("-0.0"), dec("0.0")));
}

TEST(Decimal, FloorsRoundsAndNormalises) {
    struct Case {
        std::string_view x;
        std::string_view floor;
        std::string_view half_even_2;  // to two places
        std::string_view normal;
    };
    // To two places 9.995 is 999.5 hundredths, a tie above the odd 999, so it goes up to 1000 and
    // prints 10.00. 0.0050 is 0.5 hundredths and falls to the even 0, while 0.0150 is 1.5 and
    // rises to 2. Rounding -0.004 leaves a zero, which must lose its sign, yet its floor is -1.
    const Case cases[] = {
        {"2.5", "2", "2.5", "2.5"},
        {"-2.5", "-3", "-2.5", "-2.5"},
        {"-2.000", "-2", "-2.00", "-2"},
        {"2.345", "2", "2.34", "2.345"},    // tie to even
        {"2.355", "2", "2.36", "2.355"},
        {"2.3451", "2", "2.35", "2.3451"},  // above the tie
        {"-0.004", "-1", "0.00", "-0.004"},
        {"0.0050", "0", "0.00", "0.005"},
        {"0.0150", "0", "0.02", "0.015"},
        {"9.995", "9", "10.00", "9.995"},
        {"7922816251426433759354395033.5", "7922816251426433759354395033", "7922816251426433759354395033.5",
         "7922816251426433759354395033.5"},
        {"-7.9228162514264337593543950335", "-8", "-7.92", "-7.9228162514264337593543950335"},
        {"100", "100", "100", "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(plain(floor(dec(c.x))), c.floor);
        // Two places are an upper bound and not a target, so 2.5 and 100 come back without added
        // zeros.
        EXPECT_EQ(plain(round_half_even(dec(c.x), 2)), c.half_even_2);
        EXPECT_EQ(plain(normalize(dec(c.x))), c.normal);
    }
}

// Each row: a op b gives the exact result, or the exact fault and what the rounding
// (checked) operation gives instead ("" for nothing).
struct ArithmeticCase {
    std::string_view a;
    std::string_view b;
    std::expected<std::string_view, ExactError> exact;
    // Read only when exact holds a fault. For a row with an exact value the checked operation is
    // compared with that value, and this field stays empty.
    std::string_view checked;
};

// Takes the exact and the checked version of one operation as function pointers; op only labels
// the trace.
void expect_rows(std::span<const ArithmeticCase> rows, char op,
                 std::expected<Decimal, ExactError> (*exact_op)(const Decimal&, const Decimal&),
                 std::optional<Decimal> (*checked_op)(const Decimal&, const Decimal&)) {
    for (const auto& c : rows) {
        SCOPED_TRACE(std::string(c.a) + " " + op + " " + std::string(c.b));
        const auto got = exact_op(dec(c.a), dec(c.b));
        ASSERT_EQ(got.has_value(), c.exact.has_value());
        const auto rounded = checked_op(dec(c.a), dec(c.b));
        if (got) {
            EXPECT_EQ(plain(*got), *c.exact);
            // Where an exact result exists, the checked operation must give the same digits at the
            // same scale, so rounding never touches a value that fits.
            ASSERT_TRUE(rounded);
            EXPECT_EQ(plain(*rounded), *c.exact);
            continue;
        }
        EXPECT_EQ(got.error(), c.exact.error());
        // An empty text stands for no result at all, which differs from a result that rounds to
        // zero.
        EXPECT_EQ(rounded.has_value(), !c.checked.empty());
        if (rounded) {
            EXPECT_EQ(plain(*rounded), c.checked);
        }
    }
}

TEST(Decimal, AddsExactlyOrSaysWhy) {
    using enum ExactError;
    // Adding 0.5 to the lowest value gives -79228162514264337593543950334.5: within range, so
    // inexact, and the tie goes to the even ...334. Adding -0.5 instead passes the largest
    // magnitude, and its tie would round to ...336, which does not fit, so even the checked sum is
    // nothing. The sum with 39614081257132168796771975167.0 fits only once its single fraction
    // zero is dropped.
    const ArithmeticCase rows[] = {
        {"0.10", "0.2", "0.30", ""},
        {"1", "-1.00", "0.00", ""},
        {"-5", "2.5", "-2.5", ""},
        {"79228162514264337593543950334", "1", "79228162514264337593543950335", ""},
        {"79228162514264337593543950335", "1", std::unexpected(out_of_range), ""},
        {"-79228162514264337593543950335", "-0.5", std::unexpected(out_of_range), ""},  // above the largest magnitude
        {"-79228162514264337593543950335", "0.5", std::unexpected(inexact), "-79228162514264337593543950334"},  // tie to even
        {"7922816251426433759354395033.5", "0.0000000000000000000000000001", std::unexpected(inexact),
         "7922816251426433759354395033.5"},
        {"7922816251426433759354395033.5", "0.0000000000000000000000000000", "7922816251426433759354395033.5", ""},
        {"39614081257132168796771975168", "39614081257132168796771975167.0", "79228162514264337593543950335", ""},
        {"7.9228162514264337593543950335", "0.0000000000000000000000000001", std::unexpected(inexact),
         "7.922816251426433759354395034"},
    };
    expect_rows(rows, '+', add_exact, checked_add);
}

TEST(Decimal, SubtractsExactlyOrSaysWhy) {
    using enum ExactError;
    // 1 minus the smallest step is 28 nines and fits at scale 28. 10 minus the same step needs 29
    // nines, more than 2^96 - 1, so one place is given up, and rounding at scale 27 carries all
    // the way up to 10.
    const ArithmeticCase rows[] = {
        {"2.50", "0.5", "2.00", ""},
        {"0.5", "2.50", "-2.00", ""},
        {"-1", "-1", "0", ""},
        {"-79228162514264337593543950335", "1", std::unexpected(out_of_range), ""},
        {"1", "0.0000000000000000000000000001", "0.9999999999999999999999999999", ""},
        {"10", "0.0000000000000000000000000001", std::unexpected(inexact), "10.000000000000000000000000000"},
        {"79228162514264337593543950335", "0.1", std::unexpected(inexact), "79228162514264337593543950335"},
    };
    expect_rows(rows, '-', sub_exact, checked_sub);
}

TEST(Decimal, MultipliesExactlyOrSaysWhy) {
    using enum ExactError;
    // The products with tiny factors are 0.5, 0.35 and 0.56 of the last place at scale 28: the tie
    // goes to the even 0, the second falls and the third rises to 1.
    // 7922816251426433759354395033.5 times 1.1 is 8715097876569077135289834536.85, whose
    // coefficient is too large at scale 2 and still at scale 1, so it is rounded at scale 0.
    const ArithmeticCase rows[] = {
        {"1.5", "2.50", "3.750", ""},
        {"-0.1", "0.1", "-0.01", ""},
        {"0", "-5.5", "0.0", ""},
        {"0.00000000000001", "0.000000000000000", "0.0000000000000000000000000000", ""},  // scale capped
        {"0.1", "0.1234567890123456789012345678", std::unexpected(inexact), "0.0123456789012345678901234568"},
        {"0.1", "0.1234567890123456789012345670", "0.0123456789012345678901234567", ""},
        {"0.25", "0.0000000000000000000000000002", std::unexpected(inexact), "0.0000000000000000000000000000"},
        {"0.35", "0.0000000000000000000000000001", std::unexpected(inexact), "0.0000000000000000000000000000"},
        {"0.56", "0.0000000000000000000000000001", std::unexpected(inexact), "0.0000000000000000000000000001"},
        {"79228162514264337593543950335", "79228162514264337593543950335", std::unexpected(out_of_range), ""},
        {"39614081257132168796771975168", "2", std::unexpected(out_of_range), ""},
        {"7922816251426433759354395033.5", "1.0", "7922816251426433759354395033.5", ""},  // a zero dropped,
        {"7922816251426433759354395033.5", "1.1", std::unexpected(inexact), "8715097876569077135289834537"},
        {"3.9614081257132168796771975168", "2", std::unexpected(inexact), "7.922816251426433759354395034"},
    };
    expect_rows(rows, '*', mul_exact, checked_mul);
}

TEST(Decimal, DividesExactlyWhenItTerminates) {
    struct Case {
        std::string_view a;
        std::string_view b;
        std::string_view want;  // "" for nothing
    };
    // The scale starts at the difference of the operand scales, at least 0: 1.000 / 0.5 starts at
    // 2 and gives 2.00, while 7 / -0.02 starts at 0 and gives -350. The maximum divided by the
    // number just below it is 1 plus about 1.3e-29, less than half a step at scale 28, so it
    // rounds to 1 with 28 zeros. The maximum divided by 0.1 is ten times too large, hence nothing.
    const Case cases[] = {
        {"100.00", "4", "25.00"},
        {"1", "8", "0.125"},
        {"1.000", "0.5", "2.00"},
        {"-7", "2", "-3.5"},
        {"7", "-0.02", "-350"},
        {"0.00", "-3", "0.00"},
        {"100", "3", "33.333333333333333333333333333"},
        {"1", "3", "0.3333333333333333333333333333"},
        {"2", "3", "0.6666666666666666666666666667"},
        {"1", "0.0000000000000000000000000001", "10000000000000000000000000000"},
        {"79228162514264337593543950335", "0.1", ""},
        {"79228162514264337593543950335", "1", "79228162514264337593543950335"},
        {"79228162514264337593543950335", "10", "7922816251426433759354395033.5"},
        {"79228162514264337593543950335", "79228162514264337593543950334",
         "1.0000000000000000000000000000"},  // rounded
        {"1", "0", ""},
        {"0", "0.0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        const auto got = checked_div(dec(c.a), dec(c.b));
        // Division by zero and a quotient that is too large both appear as no result; the
        // interface does not tell them apart.
        ASSERT_EQ(got.has_value(), !c.want.empty());
        if (got) {
            EXPECT_EQ(plain(*got), c.want);
        }
    }
}

}  // namespace
}  // namespace belvarn::numeric
