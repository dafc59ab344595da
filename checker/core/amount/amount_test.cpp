/*
 * Checks amounts in hundredths through tables that lean on the two ends of the 64-bit range, where
 * the negative side reaches one further than the positive. Parsing is compared by value or by kind
 * of fault, printing by exact text, and a round trip ties the two together. Each table row is
 * traced, so a failure names its input or expected text.
 */
#include "core/amount/amount.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace belvarn::amount {
namespace {

constexpr std::int64_t most_negative = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t most_positive = std::numeric_limits<std::int64_t>::max();

TEST(InvoiceAmount, ParsesOrNamesTheFault) {
    using enum error::ParseAmountError::Kind;
    struct Case {
        std::string_view text;
        std::expected<std::int64_t, error::ParseAmountError::Kind> want;
    };
    // The largest amount is 92233720368547758.07, and one hundredth more is refused, while the
    // negative side still takes .08 and stops at .09. "100000000000000000" makes 10^19 hundredths,
    // which fits in 64 unsigned bits but not in the signed result, so it is the final range check
    // that refuses it.
    const Case cases[] = {
        {"12.30", 1230},
        {" 12.5 ", 1250},
        {"\u00A012.5\u2003\n", 1250},  // Unicode white space is trimmed too
        {"+.5", 50},
        {"5.", 500},
        {"1.5", 150},  // one fraction digit counts as tens
        {"000012.50", 1250},
        {"-0.00", 0},
        {"-0", 0},
        {"-92233720368547758.08", most_negative},
        {"92233720368547758.07", most_positive},
        {"", std::unexpected(empty)},
        {"   ", std::unexpected(empty)},
        {"1e3", std::unexpected(not_plain_decimal)},
        {"1,50", std::unexpected(not_plain_decimal)},
        {"12 .5", std::unexpected(not_plain_decimal)},
        {".", std::unexpected(not_plain_decimal)},
        {"-", std::unexpected(not_plain_decimal)},
        {"12.345", std::unexpected(too_many_decimals)},
        {"1.000", std::unexpected(too_many_decimals)},  // zeros count too
        {"92233720368547758.08", std::unexpected(out_of_range)},
        {"-92233720368547758.09", std::unexpected(out_of_range)},
        {"100000000000000000", std::unexpected(out_of_range)},
        {"18446744073709551616", std::unexpected(out_of_range)},  // overflows before the last step
        {"99999999999999999999999999999", std::unexpected(out_of_range)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = InvoiceAmount::parse(c.text);
        // Stops here on a mismatch, because the branches below read the value or the error from
        // both sides.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->minor_units, *c.want);
        } else {
            EXPECT_EQ(got.error().kind, c.want.error());
            EXPECT_EQ(got.error().text, c.text);  // untrimmed
            EXPECT_EQ(got.error().limit, 2);
        }
        // The overload taking an owned string must accept and refuse the same texts.
        const auto owned = InvoiceAmount::try_from(std::string(c.text));
        EXPECT_EQ(owned.has_value(), got.has_value());
    }
}

TEST(InvoiceAmount, PrintsTwoDecimalsThroughTheRequest) {
    struct Case {
        std::int64_t minor_units;
        std::string_view spec;
        std::string_view want;
    };
    // -1 and -5 have a whole part of zero, so their sign must not be lost, and their hundredths
    // need the leading zero. A width of 8 adds three blanks to the five characters of "12.30", on
    // the right unless ">" asks for the left.
    const Case cases[] = {
        {1230, "", "12.30"},
        {-1, "", "-0.01"},
        {-5, "", "-0.05"},
        {0, "", "0.00"},
        {-100, "", "-1.00"},
        {most_negative, "", "-92233720368547758.08"},
        {most_positive, "", "92233720368547758.07"},
        {1230, ".4", "12.3000"},
        {1230, ".1", "12.30"},  // precision pads, never cuts
        {1230, "8", "12.30   "},
        {1230, ">8", "   12.30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(to_string(InvoiceAmount{c.minor_units}, *fmt::parse_spec(c.spec)), c.want);
    }
}

TEST(InvoiceAmount, TextRoundTrips) {
    // Amounts are compared, not texts: " 12.5 " prints as "12.50" and "-0.00" as "0.00", yet both
    // read back as the same value.
    for (const std::string_view text : {" 12.5 ", "-0.00", "-92233720368547758.08", "+.5"}) {
        SCOPED_TRACE(text);
        const auto a = InvoiceAmount::parse(text);
        ASSERT_TRUE(a);
        const auto again = InvoiceAmount::parse(to_string(*a));
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *a);
    }
}

TEST(InvoiceAmount, CheckedAddRefusesOverflow) {
    struct Case {
        std::int64_t a, b;
        std::optional<std::int64_t> want;
    };
    // Operands of opposite sign cannot overflow, so the two ends add up to -1. Twice the most
    // negative value would wrap to 0, a plausible sum, and has to be refused.
    const Case cases[] = {
        {1230, 70, 1300},
        {-1230, 1230, 0},
        {most_positive, 0, most_positive},
        {most_positive, 1, std::nullopt},
        {most_negative, -1, std::nullopt},
        {most_negative, most_positive, -1},
        {most_negative, most_negative, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
        const auto got = InvoiceAmount::checked_add(InvoiceAmount{c.a}, InvoiceAmount{c.b});
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->minor_units, *c.want);
        }
    }
}

}  // namespace
}  // namespace belvarn::amount
