#pragma once
// IBAN (ISO 13616) and SEPA creditor identifier (EPC) validation. Both ignore
// Unicode white space and ASCII letter case and answer only accepted or rejected.

#include <cstdint>
#include <optional>
#include <string_view>

namespace belvarn::iban {

// One country of the IBAN registry: its IBAN length and the class of every BBAN
// position ('n' digit, 'a' letter, 'c' letter or digit).
struct Country {
    std::string_view code;  // ISO 3166 alpha-2, upper case
    std::uint8_t length;    // whole IBAN, 15..34
    std::string_view bban;  // length - 4 class letters
};

// The registry entry for an upper-case country code, absent for every other text.
std::optional<Country> find_country(std::string_view code);

// Country code of the registry, check digits 02..98 with ISO 7064 MOD 97-10, then
// the country's length and BBAN format.
bool is_valid_iban(std::string_view text);

// Country code of the registry, check digits 02..98, a 3-character creditor business
// code left out of the check, a national identifier of 1..28 letters or digits;
// MOD 97-10 over national identifier, country code and check digits.
bool is_valid_creditor_id(std::string_view text);

}  // namespace belvarn::iban
