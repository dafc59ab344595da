/*
 * Declares a plain date value with checked ways to create it, which return an error instead of
 * throwing; filling the fields directly skips those checks.
 */
#pragma once

#include "core/error/error.hpp"
#include "core/fmt/fmt.hpp"

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace belvarn::date {

// A proleptic Gregorian calendar date, years 0..9999.
struct Date {
    // The defaulted comparison goes through the fields in declaration order, so year, month, day
    // must stay in this order.
    std::int32_t year = 0;
    std::uint8_t month = 1;
    std::uint8_t day = 1;

    static std::expected<Date, error::ParseDateError> make(std::int32_t year, std::uint8_t month, std::uint8_t day);
    static std::expected<Date, error::ParseDateError> parse(std::string_view text);
    static std::expected<Date, error::ParseDateError> try_from(std::string text);

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};
std::string to_string(const Date& d, const fmt::Spec& spec = {});

}  // namespace belvarn::date
