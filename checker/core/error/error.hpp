#pragma once
// Errors of the value types; each to_string is the message.

#include <cstdint>
#include <string>

namespace belvarn::error {

struct ParseAmountError {
    enum class Kind : std::uint8_t { empty, not_plain_decimal, too_many_decimals, out_of_range };
    Kind kind;
    std::string text;        // as given to the parser, untrimmed
    std::uint8_t limit = 2;  // too_many_decimals only
};
std::string to_string(const ParseAmountError& e);

struct ParseDateError {
    enum class Kind : std::uint8_t { not_iso, does_not_exist };
    Kind kind;
    std::string text;  // not_iso: as given; does_not_exist: the numbers in the date's text form
    std::int32_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
};
std::string to_string(const ParseDateError& e);

}  // namespace belvarn::error
