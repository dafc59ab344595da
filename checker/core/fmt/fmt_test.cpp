/*
 * Runs format texts through parse_spec and then padded or number, so each table row covers reading
 * and applying together. The last test looks at parse_spec alone, with texts it must refuse and
 * one it must read.
 */
#include "core/fmt/fmt.hpp"

#include <gtest/gtest.h>

namespace belvarn::fmt {
namespace {

TEST(Padded, HonoursWidthFillAndAlignment) {
    struct Case {
        std::string_view spec;
        std::string_view text;
        std::string_view want;
    };
    const Case cases[] = {
        {"", "abc", "abc"},
        {"6", "abc", "abc   "},   // left by default
        {"<6", "abc", "abc   "},
        {">6", "abc", "   abc"},
        {"^6", "abc", " abc  "},  // half before, rounded down
        {"*^7", "abc", "**abc**"},
        {"2", "abc", "abc"},      // never cut
        {"4", "äöü", "äöü "},     // width counts scalar values
        {"€>4", "x", "€€€x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        const auto spec = parse_spec(c.spec);
        // A refused spec ends the test here, before the optional is dereferenced.
        ASSERT_TRUE(spec);
        EXPECT_EQ(padded(*spec, c.text), c.want);
    }
}

TEST(Number, PrecisionPadsNeverCuts) {
    struct Case {
        std::string_view spec;
        std::string_view text;
        std::string_view want;
    };
    // In the last row "-1.5" first grows to "-1.500", six characters, and only then gets two
    // spaces to reach 8.
    const Case cases[] = {
        {".4", "12.30", "12.3000"}, {".2", "19", "19.00"}, {".1", "7.125", "7.125"},
        {"8", "12.30", "12.30   "}, {">8.3", "-1.5", "  -1.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        const auto spec = parse_spec(c.spec);
        ASSERT_TRUE(spec);
        EXPECT_EQ(number(*spec, c.text), c.want);
    }
}

TEST(ParseSpec, RefusesWhatItCannotRead) {
    // "x" could be a fill but no alignment follows, "5." lacks the precision digits, and "<5q"
    // leaves a character over.
    EXPECT_FALSE(parse_spec("x"));
    EXPECT_FALSE(parse_spec("5.")) ;
    EXPECT_FALSE(parse_spec("<5q"));
    const auto s = parse_spec("<12");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 12u);
    EXPECT_EQ(s->align, Align::left);
}

}  // namespace
}  // namespace belvarn::fmt
