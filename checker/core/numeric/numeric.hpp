#pragma once
// Decimal values of the invoice model and the xs:decimal lexical rules.

#include "core/fmt/fmt.hpp"
#include "core/numeric/decimal.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace belvarn::numeric {

// rates and allowance percentages
struct Percentage {
    Decimal value;

    // by value: 19 == 19.00
    friend bool operator==(const Percentage&, const Percentage&) = default;
};

// quantities and base quantities
struct Quantity {
    Decimal value;

    // by value: 19 == 19.00
    friend bool operator==(const Quantity&, const Quantity&) = default;
};

// normalised plain digits through fmt::number: 19.00 prints as 19, 0.50 as 0.5
std::string to_string(const Percentage& p, const fmt::Spec& spec = {});
std::string to_string(const Quantity& q, const fmt::Spec& spec = {});

// A text split by the xs:decimal lexical space (no trimming).
struct DecimalParts {
    bool negative = false;
    std::string_view integer_digits;   // may be empty (".5")
    std::string_view fraction_digits;  // may be empty ("5." or "5")
};
std::optional<DecimalParts> xs_decimal_parts(std::string_view text);

// The three ways a text fails to become a decimal; the XML layer words the messages.
struct ParseDecimalError {
    enum class Kind : std::uint8_t {
        not_xs_decimal,  // outside the xs:decimal lexical space
        out_of_range,    // the integer part does not fit
        inexact,         // more significant fraction digits than the type holds exactly
    };
    Kind kind;
    std::string text;
};

// Exact or refused; no trimming. The value keeps the scale of the text.
std::expected<Decimal, ParseDecimalError> parse_decimal(std::string_view text);

// Scientific notation, a mantissa in the xs:decimal form, "e" or "E" and a whole
// exponent ("1.5e3", "25E-1"): exact or refused, no trimming. The scale is the
// mantissa's fraction digits minus the exponent, at least 0: 1.5e3 is 1500, 1.50e1 is
// 15.0, 25E-1 is 2.5. Text without an exponent is refused as not_xs_decimal.
std::expected<Decimal, ParseDecimalError> parse_scientific(std::string_view text);

}  // namespace belvarn::numeric
