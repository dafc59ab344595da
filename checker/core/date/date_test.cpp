/*
 * Tests dates from numbers, from text, in comparison and in print. The first two tests separate
 * the error kinds: wrong form is not_iso, while a well-formed but impossible date is
 * does_not_exist.
 */
#include "core/date/date.hpp"

#include <gtest/gtest.h>

namespace belvarn::date {
namespace {

TEST(Date, MakeKnowsTheCalendar) {
    struct Case {
        std::int32_t year;
        std::uint8_t month, day;
        bool exists;
    };
    // Covers the leap rules for 4, 100 and 400, both month lengths, and the values just outside
    // each range.
    const Case cases[] = {
        {2024, 2, 29, true},  {2000, 2, 29, true},  {0, 2, 29, true},  // year 0 is a leap year
        {2023, 2, 29, false}, {1900, 2, 29, false}, {2023, 2, 28, true},
        {2024, 4, 30, true},  {2024, 4, 31, false}, {2024, 1, 31, true}, {2024, 12, 31, true},
        {2024, 0, 10, false}, {2024, 13, 1, false}, {2024, 1, 0, false},
        {9999, 12, 31, true}, {10000, 1, 1, false}, {-1, 1, 1, false},  // years 0..9999 only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month) + "/" + std::to_string(c.day));
        const auto got = Date::make(c.year, c.month, c.day);
        // Has to stop on a mismatch, since the branches below read either the value or the error.
        ASSERT_EQ(got.has_value(), c.exists);
        if (got) {
            EXPECT_EQ(*got, (Date{c.year, c.month, c.day}));
        } else {
            EXPECT_EQ(got.error().kind, error::ParseDateError::Kind::does_not_exist);
            // The refused numbers come back unchanged, not clamped, so a message can show them.
            EXPECT_EQ(got.error().year, c.year);
            EXPECT_EQ(got.error().month, c.month);
            EXPECT_EQ(got.error().day, c.day);
        }
    }
}

TEST(Date, ParsesOnlyTheCalendarDateForm) {
    using enum error::ParseDateError::Kind;
    struct Case {
        std::string_view text;
        // Holds either the date or just the error kind, as the other error fields depend on the
        // input.
        std::expected<Date, error::ParseDateError::Kind> want;
    };
    // "+024-01-01" has the right length and hyphens and fails only at the digit check, so a sign
    // is never read as part of the year.
    const Case cases[] = {
        {"2024-02-29", Date{2024, 2, 29}},
        {"0000-02-29", Date{0, 2, 29}},
        {"0005-03-09", Date{5, 3, 9}},
        {"2024-1-01", std::unexpected(not_iso)},
        {"20240101", std::unexpected(not_iso)},
        {"2024-01-01Z", std::unexpected(not_iso)},
        {"2024-01-01T00:00:00", std::unexpected(not_iso)},
        {" 2024-01-01", std::unexpected(not_iso)},
        {"2024/01/01", std::unexpected(not_iso)},
        {"+024-01-01", std::unexpected(not_iso)},
        {"2024-0a-01", std::unexpected(not_iso)},
        {"", std::unexpected(not_iso)},
        {"2024-02-30", std::unexpected(does_not_exist)},
        {"2024-13-01", std::unexpected(does_not_exist)},
        {"2024-00-10", std::unexpected(does_not_exist)},
        {"2023-02-29", std::unexpected(does_not_exist)},
        {"1900-02-29", std::unexpected(does_not_exist)},
        {"2024-99-99", std::unexpected(does_not_exist)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = Date::parse(c.text);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
        } else {
            EXPECT_EQ(got.error().kind, c.want.error());
            // Only this kind carries the input text; the other carries the date printed from its
            // numbers.
            if (c.want.error() == not_iso) {
                EXPECT_EQ(got.error().text, c.text);
            }
        }
        // The overload taking an owned string must accept and refuse the same texts.
        const auto owned = Date::try_from(std::string(c.text));
        EXPECT_EQ(owned.has_value(), got.has_value());
    }
}

TEST(Date, ComparesChronologically) {
    // The later fields point the other way here, so the year has to be compared first.
    EXPECT_LT((Date{2023, 12, 31}), (Date{2024, 1, 1}));
    EXPECT_LT((Date{2024, 1, 31}), (Date{2024, 2, 1}));
    EXPECT_LT((Date{2024, 2, 1}), (Date{2024, 2, 2}));
}

TEST(Date, PrintsPaddedDigitsThroughTheRequest) {
    struct Case {
        Date date;
        std::string_view spec;
        std::string_view want;
    };
    // A date has ten characters, so width 12 adds two spaces: on the left for ">12", on the right
    // when no alignment is given.
    const Case cases[] = {
        {{2024, 2, 29}, "", "2024-02-29"},
        {{5, 3, 9}, "", "0005-03-09"},
        {{0, 1, 1}, "", "0000-01-01"},
        {{2024, 2, 29}, ">12", "  2024-02-29"},
        {{2024, 2, 29}, "12", "2024-02-29  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(to_string(c.date, *fmt::parse_spec(c.spec)), c.want);
        // Padded text cannot be read back, because parse accepts exactly ten characters.
        if (c.spec.empty()) {
            const auto again = Date::parse(c.want);
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, c.date);
        }
    }
}

}  // namespace
}  // namespace belvarn::date
