#pragma once
// Decimal values of the invoice model and the xs:decimal lexical rules.

#include "core/numeric/decimal.hpp"

#include <optional>
#include <string_view>

namespace belvarn::numeric {

// rates and allowance percentages
struct Percentage {
    Decimal value;
};

// quantities and base quantities
struct Quantity {
    Decimal value;
};

// A text split by the xs:decimal lexical space (no trimming).
struct DecimalParts {
    bool negative = false;
    std::string_view integer_digits;   // may be empty (".5")
    std::string_view fraction_digits;  // may be empty ("5." or "5")
};
std::optional<DecimalParts> xs_decimal_parts(std::string_view text);

}  // namespace belvarn::numeric
