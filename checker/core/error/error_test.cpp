/*
 * Checks the messages through the real parsers, so the fields they fill and the wording are tested
 * together.
 */
#include "core/error/error.hpp"

#include "core/amount/amount.hpp"
#include "core/date/date.hpp"

#include <gtest/gtest.h>

namespace belvarn::error {
namespace {

TEST(ParseAmountError, MessagesQuoteTheTextAsGiven) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    // White space alone counts as empty. Decimals are counted as written, so " 1.000\t" has three
    // despite the zeros, and its message keeps the padding. The last amount is 9223372036854775808
    // hundredths, one more than a signed 64-bit integer holds.
    const Case cases[] = {
        {"", "amount must not be empty"},
        {"  \t", "amount must not be empty"},
        {"1e3", R"(amount "1e3" is not a plain decimal number)"},
        {"12 .5", R"(amount "12 .5" is not a plain decimal number)"},
        {"a\"b\\c\n", R"(amount "a\"b\\c\n" is not a plain decimal number)"},
        {"12.345", "amount \"12.345\" has more than 2 decimals (EN 16931-1 \u00A76.5.2)"},
        {" 1.000\t", "amount \" 1.000\\t\" has more than 2 decimals (EN 16931-1 \u00A76.5.2)"},
        {"92233720368547758.08", R"(amount "92233720368547758.08" is outside the representable range)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = amount::InvoiceAmount::parse(c.text);
        ASSERT_FALSE(got);
        EXPECT_EQ(to_string(got.error()), c.want);
    }
}

TEST(ParseDateError, MessagesShowWhatWasRead) {
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    // A carriage return at the end is made visible as \r, while impossible dates appear without
    // quotes.
    const Case cases[] = {
        {"2024-1-01", R"(date "2024-1-01" is not an ISO 8601 calendar date (YYYY-MM-DD))"},
        {"", R"(date "" is not an ISO 8601 calendar date (YYYY-MM-DD))"},
        {"2024-01-01\r", R"(date "2024-01-01\r" is not an ISO 8601 calendar date (YYYY-MM-DD))"},
        {"2024-02-30", "date 2024-02-30 does not exist"},
        {"0100-00-00", "date 0100-00-00 does not exist"},
        {"2024-99-99", "date 2024-99-99 does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = date::Date::parse(c.text);
        ASSERT_FALSE(got);
        EXPECT_EQ(to_string(got.error()), c.want);
    }
    // Here no text was read, so the message can only come from the numbers, padded to 0005.
    EXPECT_EQ(to_string(date::Date::make(5, 2, 30).error()), "date 0005-02-30 does not exist");
    // Five digits cannot come from parse, which reads exactly four for the year.
    EXPECT_EQ(to_string(date::Date::make(10000, 1, 1).error()), "date 10000-01-01 does not exist");
}

}  // namespace
}  // namespace belvarn::error
