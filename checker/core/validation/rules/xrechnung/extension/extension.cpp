/*
 * Checks an invoice against the fourteen BR-DEX rules and adds a finding for each breach. Each
 * record near the end binds an id, text, terms, basis and severity to one check function, which
 * reads the invoice and writes to the findings it is given. The checks keep no state between
 * calls, so none depends on another having run. Sub invoice lines are trees, so their two checks
 * recurse through check_subtree and walk, while the scheme checks share scheme_accepted and the
 * amount due is worked out in exact decimals.
 */
#include "core/validation/rules/xrechnung/extension/extension.hpp"

#include "core/codes/codes.hpp"
#include "core/codes/generated/eas.hpp"
#include "core/codes/generated/icd.hpp"
#include "core/invoice/invoice.hpp"
#include "core/validation/rules/arith/arith.hpp"
#include "core/validation/rules/xrechnung/paths.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn::validation::rules::xrechnung::extension {
namespace {

using bt::Group;
using bt::Path;
using namespace paths;
using invoice::Invoice;

// Documents without an embedded attachment are passed over but still counted by the index, so a
// bad code in the second document is reported at BG-24[1]/BT-125 even if the first one carries
// nothing.
void br_dex_01(const Invoice& inv, Findings& f) {
    // an extension may also attach XML
    const auto admitted = [](std::string_view code) {
        // Both comparisons take the code as written: "Application/PDF" is refused for its
        // capitals, and "text/xml" does not pass as "application/xml".
        return codes::contains(codes::MIME, code) || code == "application/xml";
    };
    for (std::size_t i = 0; i < inv.attachments.size(); ++i) {
        const auto& a = inv.attachments[i].attachment;
        if (a && !admitted(a->mime_code)) f.push(at(Group::BG_24, i, 125));
    }
}

// Compares the invoice line with its direct sub lines first and then goes down each branch, so a
// parent is reported before its descendants. Findings from every depth carry the path of the
// invoice line at the top.
void br_dex_02(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto subs = extensions::sub_lines(inv.extensions, i);
        // A line without sub lines has nothing to add up; going on would hold its net amount
        // against an empty sum.
        if (subs.empty()) continue;
        const Path path = at(Group::BG_25, i, 131);
        check_sum(inv.lines[i].net_amount, subs, path, f);
        for (const auto& sub : subs) check_subtree(sub, path, f);
    }
}

// The index i is handed down unchanged, because a missing VAT group at any depth is reported under
// the invoice line it belongs to.
void br_dex_03(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) walk(extensions::sub_lines(inv.extensions, i), i, f);
}

// ---- identifier schemes ----

enum class Sepa : bool { refused, accepted };

// Raw: the DiGA codes first, then the list; "SEPA" only where the party may use it.
bool scheme_accepted(std::string_view scheme, std::span<const std::string_view> list, Sepa sepa = Sepa::refused) {
    // These three are accepted whatever list is passed, so they hold for the ICD and the EAS
    // checks alike. The match is exact: "xr02" and "XR04" are both refused.
    if (scheme == "XR01" || scheme == "XR02" || scheme == "XR03") return true;
    if (codes::contains(list, scheme)) return true;
    // The default argument refuses SEPA, so a caller has to ask for it; only the seller and payee
    // identifiers in br_dex_04 do.
    return sepa == Sepa::accepted && scheme == "SEPA";
}

// Identifiers without a scheme are not looked at.
bool refused(const std::optional<identifier::Identifier>& id, std::span<const std::string_view> list,
             Sepa sepa = Sepa::refused) {
    // The order of the tests matters: the identifier must be there before its scheme is read, and
    // the scheme before it is looked up.
    return id && id->scheme && !scheme_accepted(*id->scheme, list, sepa);
}

constexpr std::span<const std::string_view> icd = codes::generated::ICD_CODES;

// Seller and buyer hold lists, so each refused scheme gives its own finding; these point to the
// party's group without a position in the list. SEPA passes for the seller and the payee, but not
// for the buyer.
void br_dex_04(const Invoice& inv, Findings& f) {
    for (const auto& id : inv.seller.identifiers)
        if (id.scheme && !scheme_accepted(*id.scheme, icd, Sepa::accepted)) f.push(group(Group::BG_4));
    for (const auto& id : inv.buyer.identifiers)
        if (id.scheme && !scheme_accepted(*id.scheme, icd)) f.push(group(Group::BG_7));
    if (inv.payee && refused(inv.payee->identifier, icd, Sepa::accepted)) f.push(in_group(Group::BG_10, 60));
}

// SEPA stays refused for all three parties here, although br_dex_04 accepts it as the scheme of
// the payee's identifier.
void br_dex_05(const Invoice& inv, Findings& f) {
    if (refused(inv.seller.legal_registration, icd)) f.push(group(Group::BG_4));
    if (refused(inv.buyer.legal_registration, icd)) f.push(group(Group::BG_7));
    if (inv.payee && refused(inv.payee->legal_registration, icd)) f.push(in_group(Group::BG_10, 61));
}

void br_dex_06(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (refused(inv.lines[i].item.standard_identifier, icd)) f.push(at(Group::BG_25, i, 157));
}

// Looks schemes up in the EAS list instead of the ICD list, so a code valid for a legal
// registration need not be valid for an electronic address.
void br_dex_07(const Invoice& inv, Findings& f) {
    constexpr std::span<const std::string_view> eas = codes::generated::EAS_CODES;
    if (refused(inv.seller.electronic_address, eas)) f.push(group(Group::BG_4));
    if (refused(inv.buyer.electronic_address, eas)) f.push(group(Group::BG_7));
}

// An invoice has at most one delivery, hence the fixed index 0 in the path.
void br_dex_08(const Invoice& inv, Findings& f) {
    if (inv.delivery && refused(inv.delivery->location, icd)) f.push(at(Group::BG_13, 0, 71));
}

// ---- amount due and third party payments ----

void br_dex_09(const Invoice& inv, Findings& f) {
    const auto& totals = inv.totals;
    // Collects everything that raises the amount due; the paid amount is taken off afterwards.
    // With 119.00 gross, -0.01 rounding, payments of 5.50 and -2.00 and 100.00 paid, the sum is
    // 122.49 and the result 22.49.
    std::vector<amount::InvoiceAmount> added{totals.gross_total};
    if (totals.rounding) added.push_back(*totals.rounding);
    for (const auto& p : inv.extensions.third_party_payments)
        if (p.amount) added.push_back(*p.amount);
    numeric::Decimal computed = arith::exact_sum(added);
    if (totals.paid) {
        const auto less_paid = arith::exact_sub(computed, arith::to_decimal(*totals.paid));
        // A failed subtraction is itself reported at BT-115 and ends the check, as there is no
        // computed value left to compare.
        if (!less_paid) return f.arithmetic_failure(term(115), less_paid.error());
        computed = *less_paid;
    }
    // The comparison has no tolerance: 119.00 against a stated 119.01 is a finding.
    if (computed != arith::to_decimal(totals.due)) f.arithmetic(term(115), computed, totals.due);
}

// Field is a pointer to the member under test, so one body serves three rules. It asks only
// whether the value is there, so an amount of 0.00 passes, and each incomplete payment gives one
// finding.
template <auto Field>
void third_party_field(const Invoice& inv, Findings& f) {
    for (const auto& p : inv.extensions.third_party_payments)
        if (!(p.*Field)) f.push(group(Group::BG_22));
}

// Fills the check of BR-DEX-13 and BR-DEX-14, so both can stand in RULES and run like the others.
void never(const Invoice&, Findings&) {}

constexpr Basis artefact = Basis::artefact;
constexpr Severity fatal = Severity::fatal;
}  // namespace

// ---- helpers ----

void check_sum(amount::InvoiceAmount parent, std::span<const extensions::SubInvoiceLine> children, const Path& path,
               Findings& findings) {
    std::vector<amount::InvoiceAmount> amounts;
    amounts.reserve(children.size());
    for (const auto& c : children) amounts.push_back(c.net_amount);
    const numeric::Decimal sum = arith::exact_sum(amounts);
    if (sum != arith::to_decimal(parent)) findings.arithmetic(path, sum, parent);
}

// Each level is held against the amount stated by its parent, not against a computed one, so a
// wrong sum deep down is not reported again further up. Recursion ends at lines without children.
void check_subtree(const extensions::SubInvoiceLine& line, const Path& path, Findings& findings) {
    if (line.children.empty()) return;
    check_sum(line.net_amount, line.children, path, findings);
    for (const auto& child : line.children) check_subtree(child, path, findings);
}

void walk(std::span<const extensions::SubInvoiceLine> lines, std::size_t line_index, Findings& findings) {
    for (const auto& line : lines) {
        if (!line.vat) findings.push(at(Group::BG_25, line_index, 151));
        // Goes down whether or not the line itself has VAT information, so a parent and its child
        // can both be reported.
        walk(line.children, line_index, findings);
    }
}

// ---- the records ----

constexpr Rule BR_DEX_01{.id = "BR-DEX-01",
                         .text = "Das Element \"Attached Document\" (BT-125) benutzt einen nicht zulässigen "
                                 "MIME-Code. Im Falle einer Extension ist zusätzlich 'application/xml' zulässig.",
                         .terms = term_list<125>, .check = br_dex_01, .basis = artefact, .severity = fatal};
// The header declares the records extern; without that, constexpr would give them internal linkage
// and RULES could not refer to them from other files. This is the one record of the family with
// severity warning.
constexpr Rule BR_DEX_02{.id = "BR-DEX-02",
                         .text = "Der Wert von \"Invoice line net amount\" (BT-131) einer INVOICE LINE (BG-25) oder "
                                 "einer SUB INVOICE LINE (BG-DEX-01) soll der Summe der Beträge ihrer Sub Invoice "
                                 "Lines entsprechen.",
                         .terms = term_list<131>, .check = br_dex_02, .basis = artefact, .severity = Severity::warning};
// A sub line's vat member holds one value or none, so testing for presence is enough to check
// "genau eine".
constexpr Rule BR_DEX_03{.id = "BR-DEX-03",
                         .text = "Eine Sub Invoice Line (BG-DEX-01) muss genau eine SUB INVOICE LINE VAT INFORMATION "
                                 "(BG-DEX-06) enthalten.",
                         .terms = term_list<151>, .check = br_dex_03, .basis = artefact, .severity = fatal};
// Only term 60 appears in a finding's path; breaches of 29 and 46 are reported at BG-4 and BG-7.
constexpr Rule BR_DEX_04{.id = "BR-DEX-04",
                         .text = "Any scheme identifier in cac:PartyIdentification MUST be coded using one of the ISO "
                                 "6523 ICD list, extended by the DiGA codes.",
                         .terms = term_list<29, 46, 60>, .check = br_dex_04, .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_05{.id = "BR-DEX-05",
                         .text = "Any scheme identifier in cac:PartyLegalEntity MUST be coded using one of the ISO "
                                 "6523 ICD list, extended by the DiGA codes.",
                         .terms = term_list<30, 47, 61>, .check = br_dex_05, .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_06{.id = "BR-DEX-06",
                         .text = "Any scheme identifier in cac:StandardItemIdentification MUST be coded using one of "
                                 "the ISO 6523 ICD list, extended by the DiGA codes.",
                         .terms = term_list<157>, .check = br_dex_06, .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_07{.id = "BR-DEX-07",
                         .text = "Any scheme identifier for an Endpoint Identifier MUST belong to the CEF EAS code "
                                 "list, extended by the DiGA codes.",
                         .terms = term_list<34, 49>, .check = br_dex_07, .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_08{.id = "BR-DEX-08",
                         .text = "Any scheme identifier for a Delivery location identifier MUST be coded using one of "
                                 "the ISO 6523 ICD list, extended by the DiGA codes.",
                         .terms = term_list<71>, .check = br_dex_08, .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_09{.id = "BR-DEX-09",
                         .text = "Amount due for payment (BT-115) = Invoice total amount with VAT (BT-112) - Paid "
                                 "amount (BT-113) + Rounding amount (BT-114) + Σ Third party payment amount "
                                 "(BT-DEX-002).",
                         .terms = term_list<115, 112, 113, 114>, .check = br_dex_09, .basis = artefact,
                         .severity = fatal};
// The template argument picks the member, so this record and the next two differ in the field they
// test and in their text.
constexpr Rule BR_DEX_10{.id = "BR-DEX-10",
                         .text = "Das Element \"Third party payment type\" (BT-DEX-001) muss übermittelt werden, wenn "
                                 "die Gruppe THIRD PARTY PAYMENT (BG-DEX-09) übermittelt wird.",
                         .terms = {}, .check = third_party_field<&extensions::ThirdPartyPayment::payment_type>,
                         .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_11{.id = "BR-DEX-11",
                         .text = "Das Element \"Third party payment amount\" (BT-DEX-002) muss übermittelt werden, "
                                 "wenn die Gruppe THIRD PARTY PAYMENT (BG-DEX-09) übermittelt wird.",
                         .terms = {}, .check = third_party_field<&extensions::ThirdPartyPayment::amount>,
                         .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_12{.id = "BR-DEX-12",
                         .text = "Das Element \"Third party payment description\" (BT-DEX-003) muss übermittelt "
                                 "werden, wenn die Gruppe THIRD PARTY PAYMENT (BG-DEX-09) übermittelt wird.",
                         .terms = {}, .check = third_party_field<&extensions::ThirdPartyPayment::description>,
                         .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_13{.id = "BR-DEX-13",
                         .text = "Die maximale Anzahl zulässiger Nachkommastellen für BT-DEX-002 ist 2.",
                         .terms = {}, .check = never, .basis = artefact, .severity = fatal};
constexpr Rule BR_DEX_14{.id = "BR-DEX-14", .text = "Die Währungsangabe von BT-DEX-002 muss BT-5 entsprechen.",
                         .terms = {}, .check = never, .basis = artefact, .severity = fatal};

}  // namespace belvarn::validation::rules::xrechnung::extension
