/*
 * Builds, reads and prints calendar dates. Text goes through parse, which checks only the form and
 * leaves the calendar to make, so both entry points share one set of range rules. A refused date
 * is printed by the same to_string that prints valid ones, which is why printing must cope with
 * impossible numbers.
 */
#include "core/date/date.hpp"

#include <cstdlib>

namespace belvarn::date {

namespace {

// 2000 and 0 divide by 400 and are leap years; 1900 divides by 100 but not by 400 and is not.
bool is_leap(std::int32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

// Any month outside 1..12 also gives 31, so callers check the month first.
std::uint8_t days_in(std::int32_t year, std::uint8_t month) {
    switch (month) {
    case 2: return is_leap(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
    }
}

// Zero-padded to `width` digits; more digits print in full.
void append_digits(std::string& out, std::uint32_t n, std::size_t width) {
    const std::string digits = std::to_string(n);
    // The test keeps the unsigned subtraction from wrapping. With width 4, 5 becomes 0005 and
    // 10000 stays whole.
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
}

}  // namespace

std::expected<Date, error::ParseDateError> Date::make(std::int32_t year, std::uint8_t month, std::uint8_t day) {
    // a negative year is outside 0..9999 as much as 10000 is
    if (year < 0 || year > 9999 || month < 1 || month > 12 || day == 0 || day > days_in(year, month)) {
        // the numbers as read, in the date's own text form: the error module words no dates
        return std::unexpected(error::ParseDateError{.kind = error::ParseDateError::Kind::does_not_exist,
                                                     .text = to_string(Date{.year = year, .month = month, .day = day}),
                                                     .year = year,
                                                     .month = month,
                                                     .day = day});
    }
    return Date{.year = year, .month = month, .day = day};
}

std::expected<Date, error::ParseDateError> Date::parse(std::string_view text) {
    const auto not_iso = [&] {
        return std::unexpected(error::ParseDateError{.kind = error::ParseDateError::Kind::not_iso, .text = std::string(text)});
    };
    // The length is tested first, which keeps the fixed positions 4 and 7 and the digit loops
    // inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return not_iso();
    std::uint32_t fields[3] = {};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') return not_iso();
            fields[f] = fields[f] * 10 + static_cast<std::uint32_t>(c - '0');
        }
    }
    // Four digits reach at most 9999 and two at most 99, so no cast loses a value. 2024-99-99 gets
    // this far and is refused by make.
    return make(static_cast<std::int32_t>(fields[0]), static_cast<std::uint8_t>(fields[1]),
                static_cast<std::uint8_t>(fields[2]));
}

std::expected<Date, error::ParseDateError> Date::try_from(std::string text) { return parse(text); }

std::string to_string(const Date& d, const fmt::Spec& spec) {
    std::string out;
    // a year below 0 cannot come from make or parse; print it signed rather than wrapped
    if (d.year < 0) out += '-';
    // Widened before abs, because the lowest 32-bit value has no positive counterpart in 32 bits.
    append_digits(out, static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(d.year))), 4);
    out += '-';
    append_digits(out, d.month, 2);
    out += '-';
    append_digits(out, d.day, 2);
    return fmt::padded(spec, out);
}

}  // namespace belvarn::date
