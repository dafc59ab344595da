/*
 * Ties each generated code table to the terms, list name and rule it serves, and turns a rejected
 * code into a hint for the user. Compile-time checks come first, so a table with another size or
 * other end entries stops the build. advice() then tries its explanations in a fixed order,
 * withdrawn scheme, surrounding white space, letter case, and returns the first that fits. All the
 * data is constant, so the functions share no changing state and need no order of calls.
 */
#include "core/codes/guard.hpp"

#include "core/codes/codes.hpp"
#include "core/codes/generated/allowance_reason.hpp"
#include "core/codes/generated/charge_reason.hpp"
#include "core/codes/generated/country.hpp"
#include "core/codes/generated/credit_note_type.hpp"
#include "core/codes/generated/currency.hpp"
#include "core/codes/generated/eas.hpp"
#include "core/codes/generated/icd.hpp"
#include "core/codes/generated/invoice_type.hpp"
#include "core/codes/generated/item_classification.hpp"
#include "core/codes/generated/note_subject.hpp"
#include "core/codes/generated/payment_means.hpp"
#include "core/codes/generated/reference_qualifier.hpp"
#include "core/codes/generated/unit.hpp"
#include "core/codes/generated/vat_category.hpp"
#include "core/codes/generated/vat_point_date.hpp"
#include "core/codes/generated/vatex.hpp"
#include "core/text/text.hpp"

namespace belvarn::codes::guard {

using namespace generated;

namespace {

// The editions in use are the ones with exactly these counts and bounds; a
// regenerated table that drifts from them must not build.
constexpr bool bounded(std::span<const std::string_view> codes, std::size_t count, std::string_view first,
                       std::string_view last) {
    // The size is compared first, so with a count above zero, as in each check below, front() and
    // back() are not reached on an empty table.
    return codes.size() == count && codes.front() == first && codes.back() == last;
}
static_assert(bounded(EAS_CODES, 103, "0002", "EM"));
static_assert(bounded(UNIT_CODES, 2162, "10", "ZZ"));
static_assert(bounded(CURRENCY_CODES, 178, "AED", "ZWG"));
static_assert(bounded(COUNTRY_CODES, 251, "1A", "ZW"));
static_assert(bounded(INVOICE_TYPE_CODES, 50, "102", "935"));
// The bounds follow byte order, not numeric order: "261" comes before "83" because '2' sorts
// before '8'.
static_assert(bounded(CREDIT_NOTE_TYPE_CODES, 13, "261", "83"));
static_assert(bounded(VAT_CATEGORY_CODES, 10, "AE", "Z"));
static_assert(bounded(PAYMENT_MEANS_CODES, 84, "1", "ZZZ"));
static_assert(bounded(VATEX_CODES, 106, "VATEX-ES-IGIC11", "VATEX-FR-FRANCHISE"));
static_assert(bounded(ALLOWANCE_REASON_CODES, 19, "100", "95"));
static_assert(bounded(CHARGE_REASON_CODES, 178, "AA", "ZZZ"));
static_assert(bounded(NOTE_SUBJECT_CODES, 401, "AAA", "ZZZ"));
static_assert(bounded(VAT_POINT_DATE_CODES, 3, "3", "432"));
static_assert(bounded(REFERENCE_QUALIFIER_CODES, 818, "AAA", "ZZZ"));
static_assert(bounded(ICD_CODES, 246, "0002", "0251"));
static_assert(bounded(ITEM_CLASSIFICATION_CODES, 185, "AA", "ZZZ"));

// The surprises of byte order and of the lists' contents that rules rely on.
static_assert(contains(CURRENCY_CODES, "XXX"));  // EN-CURRENCY-01 refuses it, not the list
static_assert(contains(COUNTRY_CODES, "1A") && contains(COUNTRY_CODES, "XI"));
// "81" is in both subsets, so the code alone does not tell an invoice from a credit note; the
// choice of guard has to.
static_assert(contains(INVOICE_TYPE_CODES, "81") && contains(CREDIT_NOTE_TYPE_CODES, "81"));
// advice() looks in the list before the withdrawn table, so a scheme that was still listed would
// never get its withdrawal message.
static_assert(!contains(EAS_CODES, "9958"));  // withdrawn schemes are not current ones

}  // namespace

// The extern declarations in guard.hpp give these constants external linkage; without them
// constexpr would keep each one private to this file. This is the one guard with the withdrawn
// flag set, so "9901" gets scheme advice here and not from the others.
constexpr CodeList EAS{.terms = "BT-34 / BT-49",
                       .list = "the CEF EAS code list",
                       .rule = "BR-CL-25",
                       .codes = EAS_CODES,
                       .withdrawn = true};
constexpr CodeList UNIT{.terms = "BT-130 / BT-150",
                        .list = "UN/ECE Recommendation 20 with the Rec 21 extension",
                        .rule = "BR-CL-23",
                        .codes = UNIT_CODES};
constexpr CodeList CURRENCY{
    .terms = "BT-5 / BT-6", .list = "ISO 4217 alpha-3", .rule = "BR-CL-04", .codes = CURRENCY_CODES};
constexpr CodeList COUNTRY{.terms = "BT-40 / BT-55 / BT-69 / BT-80",
                           .list = "ISO 3166-1 alpha-2",
                           .rule = "BR-CL-14",
                           .codes = COUNTRY_CODES};
constexpr CodeList INVOICE_TYPE{.terms = "BT-3 (invoice)",
                                .list = "UNTDID 1001, invoice subset",
                                .rule = "BR-CL-01",
                                .codes = INVOICE_TYPE_CODES};
// Shares its rule with INVOICE_TYPE, so the rule does not identify a guard; the terms text tells
// the two apart.
constexpr CodeList CREDIT_NOTE_TYPE{.terms = "BT-3 (credit note)",
                                    .list = "UNTDID 1001, credit-note subset",
                                    .rule = "BR-CL-01",
                                    .codes = CREDIT_NOTE_TYPE_CODES};
constexpr CodeList VAT_CATEGORY{.terms = "BT-95 / BT-102 / BT-118 / BT-151",
                                .list = "UNCL 5305",
                                .rule = "BR-CL-17",
                                .codes = VAT_CATEGORY_CODES};
constexpr CodeList PAYMENT_MEANS{
    .terms = "BT-81", .list = "UNTDID 4461", .rule = "BR-CL-16", .codes = PAYMENT_MEANS_CODES};
constexpr CodeList VATEX{.terms = "BT-121",
                         .list = "the CEF VATEX code list",
                         .rule = "PEPPOL-EN16931-CL002",
                         .codes = VATEX_CODES};
constexpr CodeList ALLOWANCE_REASON{
    .terms = "BT-98 / BT-140", .list = "UNCL 5189", .rule = "BR-CL-19", .codes = ALLOWANCE_REASON_CODES};
constexpr CodeList CHARGE_REASON{
    .terms = "BT-105 / BT-145", .list = "UNCL 7161", .rule = "BR-CL-20", .codes = CHARGE_REASON_CODES};
constexpr CodeList NOTE_SUBJECT{
    .terms = "BT-21", .list = "UNCL 4451", .rule = "BR-CL-08", .codes = NOTE_SUBJECT_CODES};
constexpr CodeList VAT_POINT_DATE{.terms = "BT-8",
                                  .list = "UNTDID 2005, the three EN 16931 values",
                                  .rule = "BR-CL-05",
                                  .codes = VAT_POINT_DATE_CODES};
constexpr CodeList REFERENCE_QUALIFIER{.terms = "BT-18-1 / BT-128-1",
                                       .list = "UNTDID 1153",
                                       .rule = "BR-CL-07",
                                       .codes = REFERENCE_QUALIFIER_CODES};
constexpr CodeList ICD{.terms = "BT-29-1 / BT-46-1 / BT-71-1 / BT-157-1",
                       .list = "the ISO 6523 ICD list",
                       .rule = "BR-CL-10",
                       .codes = ICD_CODES};
constexpr CodeList ITEM_CLASSIFICATION{
    .terms = "BT-158-1", .list = "UNTDID 7143", .rule = "BR-CL-13", .codes = ITEM_CLASSIFICATION_CODES};

// The order matters where lists overlap: "81" is in both document type lists, and a search from
// the front meets INVOICE_TYPE first.
constexpr std::array<const CodeList*, 16> ALL{
    &EAS, &UNIT, &CURRENCY, &COUNTRY, &INVOICE_TYPE, &CREDIT_NOTE_TYPE, &VAT_CATEGORY, &PAYMENT_MEANS,
    &VATEX, &ALLOWANCE_REASON, &CHARGE_REASON, &NOTE_SUBJECT, &VAT_POINT_DATE, &REFERENCE_QUALIFIER,
    &ICD, &ITEM_CLASSIFICATION,
};

std::optional<Withdrawn> withdrawn(std::string_view code) {
    // Each code in WITHDRAWN has four bytes, so any other length can be turned away without a
    // search.
    if (code.size() != 4) return std::nullopt;
    // lower_bound finds the first entry not below the code, which may be a different one: "9903"
    // lands on "9904", hence the equality test. For "9999" it returns end(), which must be ruled
    // out before the entry is read.
    const auto it = std::ranges::lower_bound(WITHDRAWN, code, {}, &Withdrawn::code);
    if (it == WITHDRAWN.end() || it->code != code) return std::nullopt;
    return *it;
}

// Having no advice does not mean that the code is valid: the result is empty both for a listed
// code and for one that resembles nothing in the list. A caller that needs to know must ask
// contains() itself.
std::optional<std::string> advice(const CodeList& guard, std::string_view code) {
    if (contains(guard.codes, code)) return std::nullopt;
    if (guard.withdrawn) {
        // The code is looked up as given, so " 9901" finds no entry here and goes on to the checks
        // below.
        if (const auto entry = withdrawn(code)) {
            std::string out = std::string(entry->code) + " was " + std::string(entry->meaning) +
                              ", and has been withdrawn";
            // Successor and note are independent: "9901" has only a successor, "9905" only a note,
            // and "9958" prints both, the note last and in brackets.
            if (entry->successor) out += "; use " + std::string(*entry->successor) + " instead";
            if (entry->note) out += " (" + std::string(*entry->note) + ")";
            return out;
        }
    }
    if (guard.codes.empty()) return std::nullopt;
    const std::string_view trimmed = text::trim(code);
    // Trimming can only shorten the text, so a different size means that white space was removed.
    // With CURRENCY, " XXX" shrinks from four bytes to three and is then found in the list.
    if (trimmed.size() != code.size() && contains(guard.codes, trimmed))
        return text::quoted(trimmed) +
               " is valid — this value has surrounding whitespace, and EN 16931-1 §6.5.8 requires codes "
               "\"entered exactly as shown\"";
    // The table is sorted by exact bytes, so a match that ignores case needs a walk through the
    // whole list. It compares the trimmed text, so " xxx" with both mistakes still leads to "XXX".
    // If several entries differ only in case, the first in byte order is suggested.
    for (const std::string_view listed : guard.codes)
        if (listed.size() == trimmed.size() && text::ascii_iequals(listed, trimmed))
            return "did you mean " + text::quoted(listed) + "? Code lists are case-sensitive";
    return std::nullopt;
}

}  // namespace belvarn::codes::guard
