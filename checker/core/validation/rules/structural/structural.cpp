/*
 * Checks an invoice's structure: that required parts are present, that related terms fit together
 * and that codes are in their lists. Each function in the check namespace reads the whole invoice
 * and pushes a finding, with the path of the term or group concerned, for what it refuses; pushing
 * nothing means the rule holds. The predicates ahead of that namespace carry the tests that
 * several rules share, and they differ in whether absent, empty or blank text counts as missing.
 * The checks keep no state between calls, so none relies on another having run.
 */
#include "core/validation/rules/structural/structural.hpp"

#include "core/codes/codes.hpp"
#include "core/codes/guard.hpp"
#include "core/text/text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace belvarn::validation::rules::structural {

namespace {

using bt::BtId;
using bt::Group;
using bt::Path;
using invoice::Identifier;
using invoice::Invoice;
using invoice::LineAllowanceCharge;

constexpr Path at(Group group, BtId term) { return Path{.group = group, .term = term}; }
// The index is the zero-based position in the vector: the first invoice line gives index 0.
constexpr Path at(Group group, std::size_t index, BtId term) {
    return Path{.group = group, .index = static_cast<std::uint64_t>(index), .term = term};
}
constexpr Path group_only(Group group) { return Path{.group = group}; }
constexpr Path term_only(BtId term) { return Path{.term = term}; }

// Tests for zero length only, so a string of spaces counts as present here.
bool absent_or_empty(const std::optional<std::string>& text) { return !text || text->empty(); }
bool absent_or_blank(const std::optional<std::string>& text) { return !text || text::is_blank(*text); }

// A code that is there and not blank, yet not in the list: what most code-list rules report.
bool coded_outside(const std::optional<std::string>& code, const codes::guard::CodeList& list) {
    // Absent and blank codes return false, so presence needs a rule of its own, as br_49 is for
    // the means code that br_cl_16 looks up.
    return code && !text::is_blank(*code) && !codes::contains(list.codes, *code);
}

// Tested raw, without a blank test: a present but empty scheme or code is in no list.
bool present_outside(const std::optional<std::string>& code, const codes::guard::CodeList& list) {
    return code && !codes::contains(list.codes, *code);
}

template <class AllowanceOrCharge>
bool without_reason(const AllowanceOrCharge& a) {
    // Only the presence of the reason code counts, so an empty one satisfies this test; for
    // document-level entries br_cl_19 and br_cl_20 then refuse it.
    return absent_or_empty(a.reason) && !a.reason_code;
}

template <class AllowanceOrCharge>
void report_without_reason(const std::vector<AllowanceOrCharge>& list, Group group, BtId term, Findings& f) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (without_reason(list[i])) f.push(at(group, i, term));
}

// One finding per allowance or charge of a line, all at the line's path.
void report_line_without_reason(const Invoice& inv, std::vector<LineAllowanceCharge> invoice::InvoiceLine::*list,
                                BtId term, Findings& f) {
    // The member pointer selects allowances or charges, so both rules share this loop. The index
    // is the line's, not the entry's: two entries without a reason on the third line give two
    // findings with index 2.
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        for (const LineAllowanceCharge& a : inv.lines[i].*list)
            if (without_reason(a)) f.push(at(Group::BG_25, i, term));
}

// Null means that there are no payment means or that the variant holds another alternative. An
// empty vector still gives a non-null pointer, so callers must allow for it. The pointer refers
// into p and must not outlive it.
const std::vector<invoice::CreditTransfer>* credit_transfers(const invoice::PaymentInstructions& p) {
    if (!p.means) return nullptr;
    return std::get_if<std::vector<invoice::CreditTransfer>>(&*p.means);
}

// One matching entry is enough, wherever it stands; an empty breakdown gives false, which keeps
// br_ic_11 and br_ic_12 silent.
bool has_intra_community_group(const Invoice& inv) {
    return std::ranges::any_of(inv.vat_breakdown, [](const invoice::VatBreakdown& g) { return g.category == "K"; });
}

}  // namespace

// One field with content is enough for the address to count as given. A tax representative's
// address with only a city therefore passes br_19, while br_20 still reports its absent country.
bool address_is_empty(const invoice::PostalAddress& a) {
    return absent_or_blank(a.country) && absent_or_blank(a.city) && absent_or_blank(a.post_code) &&
           absent_or_blank(a.line1) && absent_or_blank(a.line2) && absent_or_blank(a.line3) &&
           absent_or_blank(a.subdivision);
}

// The caller decides on the SEPA exemption: br_cl_10 grants it to seller and payee but not to the
// buyer, whose scheme must be in the list whatever it is.
bool identifier_scheme_refused(std::string_view scheme, bool sepa_allowed) {
    if (sepa_allowed && scheme == "SEPA") return false;
    return !codes::contains(codes::guard::ICD.codes, scheme);
}

bool registration_scheme_refused(std::string_view scheme) { return !codes::contains(codes::guard::ICD.codes, scheme); }

// An identifier without a scheme is accepted; only a scheme that is present can be refused.
bool object_scheme_refused(const Identifier& identifier) {
    return present_outside(identifier.scheme, codes::guard::REFERENCE_QUALIFIER);
}

// Letter case is forgiven but leading spaces are not: "el123" gives "EL" and passes, while " DE1"
// is looked up as " D". substr cannot throw at position 0, so an empty or one-character identifier
// just yields a shorter prefix.
bool vat_prefix_refused(std::string_view vat_identifier) {
    // Bytes serve for characters: a non-ASCII character's bytes match no code.
    const std::string prefix = text::ascii_upper(vat_identifier.substr(0, 2));
    if (prefix == "EL") return false;  // Greece's VAT prefix, not its country code
    return !codes::contains(codes::guard::COUNTRY.codes, prefix);
}

bool shows_full_card_number(std::string_view primary_account_number) {
    // ASCII digits never occur inside a multi-byte UTF-8 sequence, so bytes count as characters.
    const auto digits = std::ranges::count_if(primary_account_number, [](char c) { return c >= '0' && c <= '9'; });
    // Separators and mask characters do not count: "123456******7890" has 10 digits and passes,
    // while "12345 67890 1" has 11 and is reported.
    return digits > 10;
}

namespace check {

// Shares the signature of the other checks but never pushes, so a rule bound to it cannot yield a
// finding.
void silent(const Invoice&, Findings&) {}

// ---- parties, addresses and references ----

void br_08(const Invoice& inv, Findings& f) {
    // The address is a plain member, not an optional, so a missing one shows only as fields that
    // are all absent or blank.
    if (address_is_empty(inv.seller.address)) f.push(group_only(Group::BG_4));
}

void br_10(const Invoice& inv, Findings& f) {
    if (address_is_empty(inv.buyer.address)) f.push(group_only(Group::BG_7));
}

void br_17(const Invoice& inv, Findings& f) {
    // The name is required only once there is a payee; an invoice without one passes. The tax
    // representative's rules work the same way.
    if (inv.payee && absent_or_empty(inv.payee->name)) f.push(at(Group::BG_10, BtId{59}));
}

void br_18(const Invoice& inv, Findings& f) {
    if (inv.tax_representative && absent_or_empty(inv.tax_representative->name)) f.push(at(Group::BG_11, BtId{62}));
}

void br_19(const Invoice& inv, Findings& f) {
    // An address with no fields at all is reported here and by br_20 too, at the group and at the
    // country term.
    if (inv.tax_representative && address_is_empty(inv.tax_representative->address))
        f.push(group_only(Group::BG_11));
}

void br_20(const Invoice& inv, Findings& f) {
    // Only absence is tested: a country present as an empty string passes here, as it does in
    // br_57 and br_ic_12.
    if (inv.tax_representative && !inv.tax_representative->address.country) f.push(at(Group::BG_11, BtId{69}));
}

void br_56(const Invoice& inv, Findings& f) {
    if (inv.tax_representative && absent_or_empty(inv.tax_representative->vat_identifier))
        f.push(at(Group::BG_11, BtId{63}));
}

void br_57(const Invoice& inv, Findings& f) {
    // Each optional must be known to hold a value before the next is read. Without a delivery or a
    // delivery address there is nothing to report; br_ic_12 is stricter.
    if (inv.delivery && inv.delivery->address && !inv.delivery->address->country) f.push(at(Group::BG_13, BtId{80}));
}

void br_62(const Invoice& inv, Findings& f) {
    // Reports only an absent scheme; br_cl_25 judges one that is present, so one address cannot
    // give both findings.
    if (inv.seller.electronic_address && !inv.seller.electronic_address->scheme) f.push(at(Group::BG_4, BtId{34}));
}

void br_63(const Invoice& inv, Findings& f) {
    if (inv.buyer.electronic_address && !inv.buyer.electronic_address->scheme) f.push(at(Group::BG_7, BtId{49}));
}

void br_co_26(const Invoice& inv, Findings& f) {
    const invoice::Party& s = inv.seller;
    // Any one of the three is enough, and their contents are not looked at.
    if (s.identifiers.empty() && !s.legal_registration && !s.vat_identifier) f.push(group_only(Group::BG_4));
}

void br_co_09(const Invoice& inv, Findings& f) {
    // The parties are judged separately, so one invoice can give up to three findings; an absent
    // VAT identifier is passed over.
    if (inv.seller.vat_identifier && vat_prefix_refused(*inv.seller.vat_identifier))
        f.push(at(Group::BG_4, BtId{31}));
    if (inv.buyer.vat_identifier && vat_prefix_refused(*inv.buyer.vat_identifier)) f.push(at(Group::BG_7, BtId{48}));
    if (inv.tax_representative && inv.tax_representative->vat_identifier &&
        vat_prefix_refused(*inv.tax_representative->vat_identifier))
        f.push(at(Group::BG_11, BtId{63}));
}

void br_52(const Invoice& inv, Findings& f) {
    // The path carries no index, so two documents with a blank reference give two findings at the
    // same path.
    for (const invoice::SupportingDocument& d : inv.attachments)
        if (text::is_blank(d.reference)) f.push(term_only(BtId{122}));
}

void br_55(const Invoice& inv, Findings& f) {
    for (const invoice::PrecedingInvoice& p : inv.preceding_invoices)
        if (text::is_blank(p.reference)) f.push(term_only(BtId{25}));
}

// ---- allowances, charges, lines and items ----

void allowance_reason(const Invoice& inv, Findings& f) {
    report_without_reason(inv.allowances, Group::BG_20, BtId{97}, f);
}

void charge_reason(const Invoice& inv, Findings& f) { report_without_reason(inv.charges, Group::BG_21, BtId{104}, f); }

void line_allowance_reason(const Invoice& inv, Findings& f) {
    report_line_without_reason(inv, &invoice::InvoiceLine::allowances, BtId{139}, f);
}

void line_charge_reason(const Invoice& inv, Findings& f) {
    report_line_without_reason(inv, &invoice::InvoiceLine::charges, BtId{144}, f);
}

void br_54(const Invoice& inv, Findings& f) {
    // An attribute lacking both name and value counts once, but each such attribute of a line adds
    // its own finding.
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        for (const invoice::ItemAttribute& a : inv.lines[i].item.attributes)
            if (absent_or_empty(a.name) || absent_or_empty(a.value)) f.push(at(Group::BG_25, i, BtId{160}));
}

void br_64(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& id = inv.lines[i].item.standard_identifier;
        if (id && !id->scheme) f.push(at(Group::BG_25, i, BtId{157}));
    }
}

void br_65(const Invoice& inv, Findings& f) {
    // any_of keeps this to one finding per line, however many identifiers lack a scheme; br_cl_13
    // instead pushes one for each refused scheme.
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (std::ranges::any_of(inv.lines[i].item.classification_identifiers,
                                [](const Identifier& id) { return !id.scheme; }))
            f.push(at(Group::BG_25, i, BtId{158}));
}

void br_co_20(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& period = inv.lines[i].period;
        // One date, start or end, is enough, and a line without a period passes.
        if (period && !period->start && !period->end) f.push(at(Group::BG_25, i, BtId{134}));
    }
}

// ---- payment instructions ----

void br_49(const Invoice& inv, Findings& f) {
    // A blank code counts as missing here and is skipped by br_cl_16, so the two rules never
    // report the same code.
    if (inv.payment && absent_or_blank(inv.payment->means_code)) f.push(at(Group::BG_16, BtId{81}));
}

void br_50(const Invoice& inv, Findings& f) {
    if (!inv.payment) return;
    const auto* transfers = credit_transfers(*inv.payment);
    // Gives one finding however many transfers lack an account. An empty list passes here, though
    // br_61 reports it for codes 30 and 58.
    if (transfers && std::ranges::any_of(*transfers, [](const invoice::CreditTransfer& t) {
            return absent_or_empty(t.account_identifier);
        }))
        f.push(at(Group::BG_16, BtId{84}));
}

void br_51(const Invoice& inv, Findings& f) {
    if (!inv.payment || !inv.payment->means) return;
    // get_if gives null when the variant holds another alternative, so other means of payment end
    // here without a finding.
    const auto* card = std::get_if<invoice::PaymentCard>(&*inv.payment->means);
    if (card && card->primary_account_number && shows_full_card_number(*card->primary_account_number))
        f.push(at(Group::BG_16, BtId{87}));
}

void br_61(const Invoice& inv, Findings& f) {
    if (!inv.payment || !inv.payment->means_code) return;
    const std::string& code = *inv.payment->means_code;
    // The codes are compared as exact text; with any other code no account is demanded.
    if (code != "30" && code != "58") return;
    const auto* transfers = credit_transfers(*inv.payment);
    // Only the first transfer's account counts here; BR-50 looks at all of them.
    const bool first_has_account =
        transfers && !transfers->empty() && !absent_or_empty(transfers->front().account_identifier);
    // Absent means, another alternative and an empty list also end up here. Accounts "" then "X"
    // break this rule and BR-50; "X" then "" break only BR-50.
    if (!first_has_account) f.push(at(Group::BG_16, BtId{84}));
}

// ---- dates, currencies and intra-community supply ----

void br_53(const Invoice& inv, Findings& f) {
    // Works one way only: a total without an accounting currency is not reported here.
    if (inv.vat_accounting_currency && !inv.totals.vat_total_accounting) f.push(at(Group::BG_22, BtId{111}));
}

void br_co_03(const Invoice& inv, Findings& f) {
    if (inv.vat_point_date && inv.vat_point_date_code) f.push(term_only(BtId{7}));
}

void br_ic_11(const Invoice& inv, Findings& f) {
    if (!has_intra_community_group(inv)) return;
    // Either a delivery date or one end of the invoicing period will do; a period with neither end
    // set does not count.
    const bool delivery_date = inv.delivery && inv.delivery->date;
    const bool period = inv.invoicing_period && (inv.invoicing_period->start || inv.invoicing_period->end);
    if (!delivery_date && !period) f.push(at(Group::BG_13, BtId{72}));
}

void br_ic_12(const Invoice& inv, Findings& f) {
    if (!has_intra_community_group(inv)) return;
    // The whole chain is negated, so a missing delivery, a missing address and a missing country
    // are all reported, at the same path.
    if (!(inv.delivery && inv.delivery->address && inv.delivery->address->country))
        f.push(at(Group::BG_13, BtId{80}));
}

// ---- code lists ----

void br_cl_05(const Invoice& inv, Findings& f) {
    if (coded_outside(inv.vat_accounting_currency, codes::guard::CURRENCY)) f.push(term_only(BtId{6}));
}

void br_cl_06(const Invoice& inv, Findings& f) {
    if (coded_outside(inv.vat_point_date_code, codes::guard::VAT_POINT_DATE)) f.push(term_only(BtId{8}));
}

void br_cl_07(const Invoice& inv, Findings& f) {
    if (inv.object_identifier && object_scheme_refused(*inv.object_identifier)) f.push(term_only(BtId{18}));
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& id = inv.lines[i].object_identifier;
        if (id && object_scheme_refused(*id)) f.push(at(Group::BG_25, i, BtId{128}));
    }
}

void br_cl_08(const Invoice& inv, Findings& f) {
    for (const invoice::InvoiceNote& n : inv.notes)
        if (coded_outside(n.subject_code, codes::guard::NOTE_SUBJECT)) f.push(term_only(BtId{21}));
}

void br_cl_10(const Invoice& inv, Findings& f) {
    // Each refused identifier gives its own finding, all at the party's group, since the path does
    // not say which identifier it was.
    for (const Identifier& id : inv.seller.identifiers)
        if (id.scheme && identifier_scheme_refused(*id.scheme, true)) f.push(group_only(Group::BG_4));
    for (const Identifier& id : inv.buyer.identifiers)
        if (id.scheme && identifier_scheme_refused(*id.scheme, false)) f.push(group_only(Group::BG_7));
    if (inv.payee && inv.payee->identifier && inv.payee->identifier->scheme &&
        identifier_scheme_refused(*inv.payee->identifier->scheme, true))
        f.push(at(Group::BG_10, BtId{60}));
}

void br_cl_11(const Invoice& inv, Findings& f) {
    // Tests both levels, so an absent registration and one without a scheme both pass.
    const auto refused = [](const std::optional<Identifier>& id) {
        return id && id->scheme && registration_scheme_refused(*id->scheme);
    };
    if (refused(inv.seller.legal_registration)) f.push(group_only(Group::BG_4));
    if (refused(inv.buyer.legal_registration)) f.push(group_only(Group::BG_7));
    if (inv.payee && refused(inv.payee->legal_registration)) f.push(at(Group::BG_10, BtId{61}));
}

void br_cl_13(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        for (const Identifier& id : inv.lines[i].item.classification_identifiers)
            if (present_outside(id.scheme, codes::guard::ITEM_CLASSIFICATION)) f.push(at(Group::BG_25, i, BtId{158}));
}

void br_cl_14(const Invoice& inv, Findings& f) {
    if (coded_outside(inv.seller.address.country, codes::guard::COUNTRY)) f.push(at(Group::BG_4, BtId{40}));
    if (coded_outside(inv.buyer.address.country, codes::guard::COUNTRY)) f.push(at(Group::BG_7, BtId{55}));
}

void br_cl_15(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (coded_outside(inv.lines[i].item.origin_country, codes::guard::COUNTRY))
            f.push(at(Group::BG_25, i, BtId{159}));
}

void br_cl_16(const Invoice& inv, Findings& f) {
    if (inv.payment && coded_outside(inv.payment->means_code, codes::guard::PAYMENT_MEANS))
        f.push(at(Group::BG_16, BtId{81}));
}

void br_cl_19(const Invoice& inv, Findings& f) {
    // An entry without a code passes here; allowance_reason covers those that have no reason text
    // either.
    for (std::size_t i = 0; i < inv.allowances.size(); ++i)
        if (present_outside(inv.allowances[i].reason_code, codes::guard::ALLOWANCE_REASON))
            f.push(at(Group::BG_20, i, BtId{98}));
}

void br_cl_20(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.charges.size(); ++i)
        if (present_outside(inv.charges[i].reason_code, codes::guard::CHARGE_REASON))
            f.push(at(Group::BG_21, i, BtId{105}));
}

void br_cl_21(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& id = inv.lines[i].item.standard_identifier;
        if (id && present_outside(id->scheme, codes::guard::ICD)) f.push(at(Group::BG_25, i, BtId{157}));
    }
}

void br_cl_22(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        // The code is upper-cased before the lookup, so "vatex-eu-ic" is searched as
        // "VATEX-EU-IC"; lower-case entries in the list could never match.
        const auto& code = inv.vat_breakdown[i].exemption_reason_code;
        // The only code-list rule that forgives letter case.
        if (code && !text::is_blank(*code) && !codes::contains(codes::guard::VATEX.codes, text::to_upper(*code)))
            f.push(at(Group::BG_23, i, BtId{121}));
    }
}

void br_cl_24(const Invoice& inv, Findings& f) {
    // Documents without an embedded attachment are skipped; otherwise the code is looked up as it
    // stands, even when empty.
    for (const invoice::SupportingDocument& d : inv.attachments)
        if (d.attachment && !codes::contains(codes::MIME, d.attachment->mime_code)) f.push(term_only(BtId{122}));
}

void br_cl_25(const Invoice& inv, Findings& f) {
    // The only check here that adds advice to its finding, made from the list and the refused
    // scheme. present_outside is true only for a scheme that holds a value, which is what allows
    // it to be dereferenced for the advice.
    const auto check_address = [&f](const std::optional<Identifier>& address, Path path) {
        if (address && present_outside(address->scheme, codes::guard::EAS))
            f.push(path, std::nullopt, codes::guard::advice(codes::guard::EAS, *address->scheme));
    };
    check_address(inv.seller.electronic_address, at(Group::BG_4, BtId{34}));
    check_address(inv.buyer.electronic_address, at(Group::BG_7, BtId{49}));
}

void br_cl_26(const Invoice& inv, Findings& f) {
    // No delivery, no location or no scheme means no finding.
    if (inv.delivery && inv.delivery->location && present_outside(inv.delivery->location->scheme, codes::guard::ICD))
        f.push(group_only(Group::BG_13));
}

}  // namespace check

}  // namespace belvarn::validation::rules::structural
