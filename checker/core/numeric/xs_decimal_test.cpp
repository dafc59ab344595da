/*
 * Checks xs_decimal_parts and parse_scientific against tables of texts, each row holding the
 * expected parts, printed value or error kind. SCOPED_TRACE adds the row's text to a failure
 * message.
 */
#include "core/numeric/numeric.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <string_view>

namespace belvarn::numeric {
namespace {

TEST(XsDecimalParts, SplitsTheLexicalSpace) {
    struct Case {
        std::string_view text;
        bool valid;
        bool negative = false;
        std::string_view integer = {};
        std::string_view fraction = {};
    };
    // Rows for refused texts leave the last three fields at their defaults, which the loop does
    // not compare.
    const Case cases[] = {
        {"12.50", true, false, "12", "50"}, {"-0.5", true, true, "0", "5"}, {"+.5", true, false, "", "5"},
        {"5.", true, false, "5", ""},       {"007", true, false, "007", ""},
        {"", false},   {"+", false},  {".", false},    {"-.", false}, {"1e3", false}, {"1,50", false},
        {"1.2.3", false}, {" 1", false}, {"1 ", false}, {"+-1", false}, {"\xD9\xA1", false},  // Arabic-Indic one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = xs_decimal_parts(c.text);
        // A mismatch ends the whole test here, so parts are compared only for rows that expect
        // them.
        ASSERT_EQ(parts.has_value(), c.valid);
        if (!parts) continue;
        EXPECT_EQ(parts->negative, c.negative);
        EXPECT_EQ(parts->integer_digits, c.integer);
        EXPECT_EQ(parts->fraction_digits, c.fraction);
    }
}

TEST(ParseScientific, ScaleIsTheMantissasLessTheExponentAtLeastZero) {
    using enum ParseDecimalError::Kind;
    struct Case {
        std::string_view text;
        std::expected<std::string_view, ParseDecimalError::Kind> want;  // the text form
    };
    // 1e-28 just fits the largest scale and 1e-29 is one step past it; 1e29 is too large for the
    // coefficient. The zero with the very long exponent runs into the exponent cap.
    const Case cases[] = {
        {"1e3", "1000"},
        {"1.5e3", "1500"},
        {"1.50e1", "15.0"},
        {"25E-1", "2.5"},
        {"-1.5E+2", "-150"},
        {"1e-28", "0.0000000000000000000000000001"},
        {"0e99999999999999999999", "0"},
        {"12.50", std::unexpected(not_xs_decimal)},  // no exponent: parse_decimal's
        {"1e", std::unexpected(not_xs_decimal)},
        {"e3", std::unexpected(not_xs_decimal)},
        {"1e3.5", std::unexpected(not_xs_decimal)},
        {"1e+-3", std::unexpected(not_xs_decimal)},
        {"1e29", std::unexpected(out_of_range)},
        {"1e-29", std::unexpected(inexact)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parse_scientific(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        // Comparing the printed text checks the scale as well: 15.0 and 15 are the same value but
        // not the same text.
        if (got) EXPECT_EQ(to_string(*got), *c.want);
        else EXPECT_EQ(got.error().kind, c.want.error());
    }
}

}  // namespace
}  // namespace belvarn::numeric
