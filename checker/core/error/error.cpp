/*
 * Turns parse errors into message text, choosing by kind and using only the fields that kind
 * fills. Text from the input is quoted.
 */
#include "core/error/error.hpp"

#include "core/text/text.hpp"

#include <utility>

namespace belvarn::error {

std::string to_string(const ParseAmountError& e) {
    using enum ParseAmountError::Kind;
    switch (e.kind) {  // no default: a missing message fails the build
    case empty: return "amount must not be empty";
    case not_plain_decimal: return "amount " + text::quoted(e.text) + " is not a plain decimal number";
    case too_many_decimals:
        // The limit is a one-byte number, widened here so that it prints as digits.
        return "amount " + text::quoted(e.text) + " has more than " + std::to_string(unsigned{e.limit}) +
               " decimals (EN 16931-1 \u00A76.5.2)";
    case out_of_range: return "amount " + text::quoted(e.text) + " is outside the representable range";
    }
    std::unreachable();
}

std::string to_string(const ParseDateError& e) {
    using enum ParseDateError::Kind;
    switch (e.kind) {
    case not_iso: return "date " + text::quoted(e.text) + " is not an ISO 8601 calendar date (YYYY-MM-DD)";
    // Not quoted, because this text was printed from the numbers and is not raw input.
    case does_not_exist: return "date " + e.text + " does not exist";
    }
    std::unreachable();
}

}  // namespace belvarn::error
