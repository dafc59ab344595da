#pragma once
// The rules of the German CIUS XRechnung 3.0 that need more than one term to be
// present (those are the profiles' term restrictions): one static record per rule,
// the list the three XRechnung profiles run, and the text tests the checks share.
// The CVD and extension records are in xrechnung/cvd and xrechnung/extension.

#include "core/validation/validation.hpp"

#include <array>
#include <string_view>

namespace belvarn::validation::rules::xrechnung {

// ---- helpers ----

// One trimmed line beginning with "#": #SKONTO#TAGE=n#PROZENT=n.nn[#BASISBETRAG=[-]n.nn]#
bool is_skonto_line(std::string_view line);

// Digits, ".", exactly two digits; with allow_minus one leading "-" may come first.
bool is_two_dp(std::string_view text, bool allow_minus);

// Exactly one "@" with two characters on either side, neither a space nor "." next
// to it, and no "." at either end. Nothing else is looked at.
bool plausible_email(std::string_view text);

// ---- the records, in the order the profiles run them ----

extern const Rule BR_DE_2;
extern const Rule BR_DE_10;
extern const Rule BR_DE_11;
extern const Rule BR_DE_18;
extern const Rule BR_DE_22;
extern const Rule BR_TMP_2;
extern const Rule BR_DE_TMP_32;
extern const Rule BR_DE_16;
extern const Rule BR_DE_19;
extern const Rule BR_DE_20;
extern const Rule BR_DE_23_A;
extern const Rule BR_DE_23_B;  // kept for the catalogue: never reports
extern const Rule BR_DE_24_A;
extern const Rule BR_DE_24_B;  // kept for the catalogue: never reports
extern const Rule BR_DE_25_A;
extern const Rule BR_DE_25_B;  // kept for the catalogue: never reports
extern const Rule BR_DE_26;
extern const Rule BR_DE_27;
extern const Rule BR_DE_28;
extern const Rule BR_DE_30;
extern const Rule BR_DE_31;
extern const Rule EN_SEPA_01;

// Every record of the family; all three XRechnung profiles run them in this order.
inline constexpr std::array<const Rule*, 22> RULES{
    &BR_DE_2,  &BR_DE_10, &BR_DE_11,   &BR_DE_18,   &BR_DE_22,   &BR_TMP_2,   &BR_DE_TMP_32, &BR_DE_16,
    &BR_DE_19, &BR_DE_20, &BR_DE_23_A, &BR_DE_23_B, &BR_DE_24_A, &BR_DE_24_B, &BR_DE_25_A,   &BR_DE_25_B,
    &BR_DE_26, &BR_DE_27, &BR_DE_28,   &BR_DE_30,   &BR_DE_31,   &EN_SEPA_01,
};

}  // namespace belvarn::validation::rules::xrechnung
