#pragma once
// Validators of the identifier schemes the PEPPOL-COMMON rules check: each takes an
// identifier's content as stored and answers yes or no. They never fail, keep no
// state and allocate at most the one normalised copy.

#include <string>
#include <string_view>

namespace belvarn::validation::rules::peppol {

// Runs of Unicode white space become one U+0020; none is left at either end.
std::string normalize_space(std::string_view text);

// Normalised first (normalize_space), then examined.
bool gln(std::string_view text);                   // 0088: digits with the GS1 check digit
bool no_orgnr(std::string_view text);              // 0192: 9 digits, weighted modulo 11
bool be_enterprise_number(std::string_view text);  // 0208: 10 digits, modulo 97
bool codice_ipa(std::string_view text);            // 0201: 6 letters or digits
bool codice_fiscale(std::string_view text);        // 0210, 9907: the 11- or 16-character form
bool partita_iva(std::string_view text);           // 0211: checked only after an "IT" or "it"
bool se_orgnr(std::string_view text);              // 0007: 10 digits, Luhn
bool abn(std::string_view text);                   // 0151: 11 digits, modulo 89
bool kvk(std::string_view text);                   // 0106: 8 digits
bool oin(std::string_view text);                   // 0190: 20 digits
bool dutch_vat(std::string_view text);             // 9944: "NL", 9 digits, "B", 2 digits
bool kvk_establishment(std::string_view text);     // 0217: 12 digits

// Examined as stored: a leading or trailing space fails.
bool dk_cvr(std::string_view text);        // 0184: 8 digits, or "DK" and 8 digits
bool dk_p_number(std::string_view text);   // 0096: 10 digits
bool dk_and_eight(std::string_view text);  // 0198: "DK" and 8 digits

}  // namespace belvarn::validation::rules::peppol
