/*
 * Runs xs_decimal over a table of texts, each paired with the plain text form of the expected
 * value or the exact message of the expected fault.
 */
#include "formats/xml/xml.hpp"

#include <gtest/gtest.h>

#include <string>

namespace belvarn_formats::xml {
namespace {

TEST(XsDecimal, ReadsOrWordsTheFault) {
    constexpr std::string_view not_decimal = "not an xs:decimal";
    constexpr std::string_view range = "outside the range a decimal holds";
    constexpr std::string_view inexact = "more digits than a decimal holds exactly; not rounded";
    struct Case {
        std::string_view text;
        std::expected<std::string_view, std::string_view> want;  // the value's plain text form
    };
    // The two long integers stand on either side of the limit: 79228162514264337593543950335 is
    // 2^96 - 1 and is read, one more is out of range.
    const Case cases[] = {
        {"12.50", "12.50"},  // the scale of the text is kept
        {"-0.5", "-0.5"},
        {"+7", "7"},
        {".5", "0.5"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"", std::unexpected(not_decimal)},
        {" 1", std::unexpected(not_decimal)},  // not trimmed here
        {"1e3", std::unexpected(not_decimal)},
        {"1,5", std::unexpected(not_decimal)},
        {"79228162514264337593543950336", std::unexpected(range)},
        {"0.00000000000000000000000000001", std::unexpected(inexact)},  // 29 fraction digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = xs_decimal(c.text);
        // A mismatch ends the test here, so below both sides hold a value or both hold an error,
        // and reading *c.want or c.want.error() is valid.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << (got ? belvarn::numeric::to_string(*got) : got.error());
        if (got) {
            EXPECT_EQ(belvarn::numeric::to_string(*got), *c.want);
        } else {
            EXPECT_EQ(got.error(), c.want.error());
        }
    }
}

}  // namespace
}  // namespace belvarn_formats::xml
