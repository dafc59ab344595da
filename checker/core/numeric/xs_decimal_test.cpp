#include "core/numeric/numeric.hpp"

#include <gtest/gtest.h>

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
    const Case cases[] = {
        {"12.50", true, false, "12", "50"}, {"-0.5", true, true, "0", "5"}, {"+.5", true, false, "", "5"},
        {"5.", true, false, "5", ""},       {"007", true, false, "007", ""},
        {"", false},   {"+", false},  {".", false},    {"-.", false}, {"1e3", false}, {"1,50", false},
        {"1.2.3", false}, {" 1", false}, {"1 ", false}, {"+-1", false}, {"\xD9\xA1", false},  // Arabic-Indic one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = xs_decimal_parts(c.text);
        ASSERT_EQ(parts.has_value(), c.valid);
        if (!parts) continue;
        EXPECT_EQ(parts->negative, c.negative);
        EXPECT_EQ(parts->integer_digits, c.integer);
        EXPECT_EQ(parts->fraction_digits, c.fraction);
    }
}

}  // namespace
}  // namespace belvarn::numeric
