#pragma once
// The sixteen code guards: each code list once, with the business terms it guards,
// its name, the rule that reports a code outside it, and advice for the usual
// mistakes (a withdrawn address scheme, surrounding white space, letter case).

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace belvarn::codes::guard {

struct CodeList {
    std::string_view terms;  // for messages, e.g. "BT-3 (invoice)"
    std::string_view list;   // the list's name as users know it
    std::string_view rule;   // reports a code outside the list
    std::span<const std::string_view> codes;  // ascending by bytes, so "71" follows "633"
    bool withdrawn = false;  // consult the withdrawn address schemes first
};

// The guards, defined once in guard.cpp over the tables of core/codes/generated/.
extern const CodeList EAS;
extern const CodeList UNIT;
extern const CodeList CURRENCY;
extern const CodeList COUNTRY;
extern const CodeList INVOICE_TYPE;
extern const CodeList CREDIT_NOTE_TYPE;
extern const CodeList VAT_CATEGORY;
extern const CodeList PAYMENT_MEANS;
extern const CodeList VATEX;
extern const CodeList ALLOWANCE_REASON;
extern const CodeList CHARGE_REASON;
extern const CodeList NOTE_SUBJECT;
extern const CodeList VAT_POINT_DATE;
extern const CodeList REFERENCE_QUALIFIER;
extern const CodeList ICD;
extern const CodeList ITEM_CLASSIFICATION;

// The order in which a profile's code restriction looks for the list a value is in.
extern const std::array<const CodeList*, 16> ALL;

// An electronic-address scheme that has left the EAS list.
struct Withdrawn {
    std::string_view code;
    std::string_view meaning;
    std::optional<std::string_view> successor = std::nullopt;
    std::optional<std::string_view> note = std::nullopt;
};

inline constexpr std::array<Withdrawn, 12> WITHDRAWN{{
    {.code = "9901", .meaning = "DK:CPR — Danish Ministry of the Interior and Health", .successor = "0096"},
    {.code = "9902", .meaning = "DK:CVR — the Danish Commerce and Companies Agency", .successor = "0184"},
    {.code = "9904", .meaning = "DK:SE — Danish Ministry of Taxation", .successor = "0198"},
    {.code = "9905",
     .meaning = "DK:VANS — Danish VANS providers",
     .note = "withdrawn on 2023-11-30 with no successor; use the party's own registry scheme"},
    {.code = "9906", .meaning = "IT:VAT — Italian VAT number", .successor = "0211"},
    {.code = "9907", .meaning = "IT:CF — Italian codice fiscale", .successor = "0210"},
    {.code = "9917", .meaning = "IS:KT — Icelandic kennitala", .successor = "0196"},
    {.code = "9921", .meaning = "IT:IPA — Indice delle Pubbliche Amministrazioni", .successor = "0201"},
    {.code = "9954", .meaning = "NL:OINO — Dutch Overheidsidentificatienummer", .successor = "0190"},
    {.code = "9955", .meaning = "SE:VAT — Swedish VAT number", .successor = "0007"},
    {.code = "9956", .meaning = "BE:CBE — Belgian Crossroads Bank for Enterprises", .successor = "0208"},
    {.code = "9958",
     .meaning = "DE:LID — the Peppol Leitweg-ID scheme",
     .successor = "0204",
     .note = "the Leitweg-ID itself belongs in BT-10 (buyer reference) under XRechnung's BR-DE-15; "
             "0204 is the scheme for addressing that authority as a Peppol participant"},
}};
static_assert(std::ranges::is_sorted(WITHDRAWN, {}, &Withdrawn::code));  // withdrawn() bisects

// The entry of a withdrawn scheme code; only codes of exactly four bytes match.
std::optional<Withdrawn> withdrawn(std::string_view code);

// Advice for a code the guard does not hold, none when it holds it or nothing fits.
std::optional<std::string> advice(const CodeList& guard, std::string_view code);

}  // namespace belvarn::codes::guard
