/*
 * Checks the exact decimal helpers through tables of text operands: dec parses a row, the helper
 * under test runs, and the printed result or the failure kind is compared. Comparing text and not
 * value makes a wrong scale fail too, so 7.5 does not pass for 7.50. Many rows sit at the limits
 * of a Decimal, 79228162514264337593543950335 and 28 places, where an exact result and a failure
 * lie closest. The tests share no state and can run in any order.
 */
#include "core/validation/rules/arith/arith.hpp"

#include "core/numeric/numeric.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ranges>
#include <string>
#include <vector>

namespace belvarn::validation::rules::arith {
namespace {

using numeric::Decimal;
using Kind = ArithmeticFailure::Kind;

// ADD_FAILURE marks the test as failed without stopping it, so a mistyped operand is named in the
// output and the row goes on with a default Decimal instead of reading an empty optional.
Decimal dec(std::string_view text) {
    const auto d = numeric::parse_decimal(text);
    if (!d) ADD_FAILURE() << "not a decimal: " << text;
    return d.value_or(Decimal{});
}

std::string plain(const Decimal& d) { return numeric::to_string(d); }

// two operands and the plain text of the result (its scale shows) or the failure kind
struct BinaryCase {
    std::string_view a;
    std::string_view b;
    std::expected<std::string_view, Kind> want;
};

// the plain text of the result (its scale shows) or the failure kind
void expect_result(const std::expected<Decimal, ArithmeticFailure>& got, const std::expected<std::string_view, Kind>& want) {
    // The ASSERT leaves this helper when one side holds a value and the other an error, because
    // reading the missing side is undefined. The caller's loop still runs its other rows.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (got) {
        EXPECT_EQ(plain(*got), *want);
    } else {
        EXPECT_EQ(got.error().kind, want.error());
    }
}

amount::InvoiceAmount cents(std::int64_t minor_units) { return {.minor_units = minor_units}; }

TEST(Arith, HintsAreTheFixedTexts) {
    EXPECT_EQ(to_string(ArithmeticFailure{Kind::out_of_range}),
              "The expected amount exceeds the range of a decimal, so it cannot be checked.");
    EXPECT_EQ(to_string(ArithmeticFailure{Kind::too_many_places}),
              "The expected amount needs more than the 28 decimal places a decimal holds, so it cannot be checked "
              "exactly.");
}

TEST(Arith, SumsAmountsExactlyAtScaleTwo) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::vector<std::int64_t> minor_units;
        std::string_view want;
    };
    // An empty list still prints two places. Three times the 64-bit maximum is
    // 27670116110564327421 cents, more than a 64-bit running total could hold.
    const Case cases[] = {
        {{}, "0.00"},
        {{10, 20, 30}, "0.60"},
        {{-100, 100}, "0.00"},
        {{-5}, "-0.05"},
        {{max, max, max}, "276701161105643274.21"},   // beyond 64 bits
        {{min, min}, "-184467440737095516.16"},
        {{max, min, 1}, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(plain(exact_sum(c.minor_units | std::views::transform(cents))), c.want);
    }
    // A braced list is accepted as well as a view: 1230 - 30 = 1200 cents, printed with both
    // zeros.
    EXPECT_EQ(plain(exact_sum({cents(1230), cents(-30)})), "12.00");
    EXPECT_EQ(plain(to_decimal(cents(1230))), "12.30");
}

TEST(Arith, MultipliesExactlyOrFails) {
    // The scales of the operands add up, so 2.50 * 3 keeps two places. The failure kind depends on
    // the whole part: 7922816251426433759354395033.5 * 11 is above the largest value and is
    // out_of_range, while the same number times 3 is in range but cannot keep its .5, hence
    // too_many_places.
    const BinaryCase cases[] = {
        {"2.50", "3", "7.50"},
        {"-1.5", "0.2", "-0.30"},
        {"0", "0.1234567890123456789012345678", "0"},  // zero has scale 0
        {"12.00", "0.00", "0"},
        {"0.1", "0.1234567890123456789012345678", std::unexpected(Kind::too_many_places)},
        {"0.1", "0.1234567890123456789012345670", "0.0123456789012345678901234567"},
        {"79228162514264337593543950335", "1.1", std::unexpected(Kind::out_of_range)},
        {"39614081257132168796771975168", "39614081257132168796771975168", std::unexpected(Kind::out_of_range)},
        {"7922816251426433759354395033.5", "10", "79228162514264337593543950335"},  // zeros dropped to fit
        {"7922816251426433759354395033.5", "11", std::unexpected(Kind::out_of_range)},
        {"7922816251426433759354395033.5", "3", std::unexpected(Kind::too_many_places)},
        {"792281625142643375935439503.35", "10.1", std::unexpected(Kind::too_many_places)},  // fits only rounded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " * " + std::string(c.b));
        expect_result(exact_mul(dec(c.a), dec(c.b)), c.want);
    }
}

TEST(Arith, SubtractsExactlyOrFails) {
    // A difference takes the larger scale, even when it is zero: 1 - 1.000 prints 0.000, unlike a
    // zero product. Taking 0.5 from the largest value stays in range but leaves a half that no
    // longer fits.
    const BinaryCase cases[] = {
        {"10.00", "2.5", "7.50"},
        {"2.5", "10.00", "-7.50"},
        {"1", "1.000", "0.000"},
        {"-79228162514264337593543950335", "1", std::unexpected(Kind::out_of_range)},
        {"79228162514264337593543950335", "-0.5", std::unexpected(Kind::out_of_range)},  // above the largest
        {"79228162514264337593543950335", "0.5", std::unexpected(Kind::too_many_places)},
        {"100", "0.0000000000000000000000000001", std::unexpected(Kind::too_many_places)},
        {"1", "0.0000000000000000000000000001", "0.9999999999999999999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " - " + std::string(c.b));
        expect_result(exact_sub(dec(c.a), dec(c.b)), c.want);
    }
}

TEST(Arith, RoundsLikeXPath) {
    struct Case {
        std::string_view x;
        std::string_view want;
    };
    // Halves go towards positive infinity: 2.5 becomes 3 but -2.5 becomes -2, and -0.5 prints as 0
    // without a sign.
    const Case cases[] = {
        {"2.5", "3"},     {"2.4999", "2"},  {"-2.5", "-2"},  {"-0.5", "0"},  {"-2.6", "-3"},
        {"-2.50", "-2"},  {"0.49", "0"},    {"-0.51", "-1"}, {"7", "7"},     {"-7.000", "-7"},
        {"190.95", "191"}, {"-0.0000000000000000000000000001", "0"},
        {"7922816251426433759354395033.5", "7922816251426433759354395034"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(plain(xpath_round(dec(c.x))), c.want);  // prints with scale 0
    }
}

TEST(Arith, DerivesVatRoundedToCents) {
    // Amount times rate is the tax in cents: 10.05 * 19 = 190.95, rounded to 191, gives 1.91. The
    // product must itself be exact, so 0.01 times a rate of 28 places fails before rounding could
    // help.
    const BinaryCase cases[] = {  // taxable amount, rate
        {"10.05", "19", "1.91"},
        {"-100.00", "19", "19"},  // the taxable amount's sign is dropped
        {"0.05", "10", "0.01"},   // 0.5 cents round up
        {"0.04", "10", "0"},
        {"7.89", "19", "1.5"},    // 149.91 cents
        {"100.00", "7.5", "7.5"},
        {"100.00", "-19", "-19"},
        {"0.00", "19", "0"},
        {"0.01", "0.0000000000000000000000000001", std::unexpected(Kind::too_many_places)},
        {"79228162514264337593543950335", "19", std::unexpected(Kind::out_of_range)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " at " + std::string(c.b));
        expect_result(derived_vat(dec(c.a), dec(c.b)), c.want);
    }
}

TEST(Arith, ToleratesLessThanOneUnit) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool within;
    };
    // A difference that no Decimal can hold counts as outside the tolerance, so the last row
    // yields false and not an error.
    const Case cases[] = {
        {"19.00", "19.99", true},
        {"19.00", "20.00", false},  // strictly below one
        {"20.00", "19", false},
        {"19.99", "19.00", true},
        {"-0.5", "0.49", true},
        {"1", "0.0000000000000000000000000001", true},
        {"1.0000000000000000000000000001", "0", false},
        {"8", "7.0000000000000000000000000001", true},
        {"10", "0.0000000000000000000000000001", false},  // the difference needs 29 digits
        {"79228162514264337593543950335", "-1", false},
        {"-79228162514264337593543950335", "79228162514264337593543950335", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " ~ " + std::string(c.b));
        EXPECT_EQ(within_vat_tolerance(dec(c.a), dec(c.b)), c.within);
    }
}

}  // namespace
}  // namespace belvarn::validation::rules::arith
