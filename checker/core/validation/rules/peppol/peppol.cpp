/*
 * Checks an invoice against the PEPPOL-EN16931 and PEPPOL-COMMON rules. Each Rule record near the
 * end ties an id, a text and a severity to a check function, which reads the invoice and adds to
 * the findings it is handed. The check functions keep no state and do not depend on one another's
 * results, so they can run in any order. Checks that differ only in a tolerance, a code or an
 * identifier scheme share one helper and are bound to their variant by a small wrapper or a
 * template argument. A value that is absent is mostly left to the rule that demands it, so that
 * one gap is not reported twice.
 */
#include "core/validation/rules/peppol/peppol.hpp"

#include "core/codes/codes.hpp"
#include "core/codes/generated/allowance_reason.hpp"
#include "core/codes/generated/charge_reason.hpp"
#include "core/codes/generated/credit_note_type.hpp"
#include "core/codes/generated/vat_point_date.hpp"
#include "core/invoice/invoice.hpp"
#include "core/text/text.hpp"
#include "core/validation/rules/arith/arith.hpp"
#include "core/validation/rules/peppol/lists.hpp"

#include <array>
#include <cstddef>
#include <ranges>
#include <utility>
#include <variant>

namespace belvarn::validation::rules::peppol {
namespace {

using bt::BtId;
using bt::Group;
using bt::Path;
using invoice::Invoice;
using numeric::Decimal;

// A document-level term, with neither group nor index.
Path term(std::uint16_t t) { return Path{.group = std::nullopt, .index = std::nullopt, .term = BtId{t}}; }
Path group(Group g) { return Path{.group = g, .index = std::nullopt, .term = std::nullopt}; }
Path in_group(Group g, std::uint16_t t) { return Path{.group = g, .index = std::nullopt, .term = BtId{t}}; }
// The index is the position in the invoice's own vector, counted from 0: at(Group::BG_25, 2, 131)
// points at BT-131 of the third line.
Path at(Group g, std::size_t i, std::uint16_t t) { return Path{.group = g, .index = i, .term = BtId{t}}; }

const Decimal hundred = numeric::from_int(100);

// Used where a calculation cannot be carried out, so there is no expected value to show; a
// mismatch goes through findings.arithmetic instead, with the expected and the stated value.
void out_of_range(Findings& findings, const Path& path) {
    findings.arithmetic_failure(path, arith::ArithmeticFailure{arith::ArithmeticFailure::Kind::out_of_range});
}

// A string of blanks counts as present here, unlike in non_blank. Which of the two a rule uses
// decides whether " " satisfies it.
bool nonempty(const std::optional<std::string>& s) { return s && !s->empty(); }
bool non_blank(const std::optional<std::string>& s) { return s && !text::is_blank(*s); }
// Looks at the address countries alone, not at VAT identifiers, and compares exactly: an absent
// country or "de" gives false.
bool both_de(const Invoice& inv) { return inv.seller.address.country == "DE" && inv.buyer.address.country == "DE"; }

// BT-23 of a Peppol billing process (with or without response)
bool billing(const Invoice& inv) {
    // False for an absent process too, so the type code rules stay silent where R001 or R007
    // already reports BT-23.
    return inv.business_process && peppol_process(*inv.business_process) != ProcessClass::not_approved;
}

// ---- document and arithmetic rules ----

void r001(const Invoice& inv, Findings& f) {
    // Shares its cases with r007, so that BT-23 gets one finding at most: absent or "" is reported
    // here, while " " passes here and is reported there as not approved.
    if (!nonempty(inv.business_process)) f.push(term(23));
}

void r002(const Invoice& inv, Findings& f) {
    // One finding for the document, however many notes there are beyond the first.
    if (inv.notes.size() >= 2 && !both_de(inv)) f.push(term(22));
}

void r003(const Invoice& inv, Findings& f) {
    // Either reference is enough, and one made only of blanks does not count. The finding goes to
    // BT-10 whichever of the two was meant.
    if (!non_blank(inv.buyer_reference) && !non_blank(inv.purchase_order_reference)) f.push(term(10));
}

constexpr std::string_view bis3_id = "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
// A character dropped from or added to the literal stops the build.
static_assert(bis3_id.size() == 74);

void r004(const Invoice& inv, Findings& f) {
    const auto& id = inv.specification_id;
    // Only the beginning is compared, after trimming, so an identifier that continues after the
    // value passes. The "::" is looked for in the whole text: the value followed by "#x" passes,
    // followed by "::x" it is reported. An absent identifier is reported first, which also guards
    // the dereferences after it.
    if (!id || !text::trim(*id).starts_with(bis3_id) || id->find("::") != std::string::npos) f.push(term(24));
}

void r005(const Invoice& inv, Findings& f) {
    // Silent unless both currencies are present; the codes are compared exactly, letter case
    // included.
    if (inv.vat_accounting_currency && inv.currency && *inv.vat_accounting_currency == *inv.currency) f.push(term(6));
}

void r007(const Invoice& inv, Findings& f) {
    // The nonempty test keeps an absent process out, which r001 reports, and also guards the
    // dereference.
    if (nonempty(inv.business_process) && peppol_process(*inv.business_process) == ProcessClass::not_approved)
        f.push(term(23));
}

void r010(const Invoice& inv, Findings& f) {
    // Asks only that an address is there. Its scheme is looked at by cl008 and its content by the
    // scheme rules.
    if (!inv.buyer.electronic_address) f.push(term(49));
}

void r020(const Invoice& inv, Findings& f) {
    if (!inv.seller.electronic_address) f.push(term(34));
}

// The check pointer of a Rule takes an invoice and findings only, so the tolerance is fixed here,
// by one wrapper for each variant.
void r040(const Invoice& inv, Findings& f) { check_allowance_basis(inv, f, fixed_slack); }
void xr_r040(const Invoice& inv, Findings& f) { check_allowance_basis(inv, f, currency_slack); }

// R041 and R042: one of base amount and percentage without the other. Document
// allowances and charges have their own terms; line ones all report at BT-136.
template <class Missing>
void basis_pair(const Invoice& inv, Findings& f, Missing missing, std::uint16_t allowance_term,
                std::uint16_t charge_term) {
    // The predicate is called with document entries here and with line entries below. The lambdas
    // passed in take const auto&, so the two need not be of one type.
    for (std::size_t i = 0; i < inv.allowances.size(); ++i)
        if (missing(inv.allowances[i])) f.push(at(Group::BG_20, i, allowance_term));
    for (std::size_t i = 0; i < inv.charges.size(); ++i)
        if (missing(inv.charges[i])) f.push(at(Group::BG_21, i, charge_term));
    // The path names the line but not the entry within it, so two faulty allowances on one line
    // give two findings with the same path.
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        for (const auto& a : inv.lines[i].allowances)
            if (missing(a)) f.push(at(Group::BG_25, i, 136));
        for (const auto& c : inv.lines[i].charges)
            if (missing(c)) f.push(at(Group::BG_25, i, 136));
    }
}

void r041(const Invoice& inv, Findings& f) {
    // The terms name the amount that is absent: BT-93 for an allowance, BT-100 for a charge. An
    // entry with 10 percent and no base amount is reported; one with neither value passes here and
    // in r042.
    basis_pair(inv, f, [](const auto& e) { return e.percentage && !e.base_amount; }, 93, 100);
}

void r042(const Invoice& inv, Findings& f) {
    // The mirror of r041, again reporting at the absent term. Entries with both values pass both
    // rules and are left to check_allowance_basis.
    basis_pair(inv, f, [](const auto& e) { return e.base_amount && !e.percentage; }, 94, 101);
}

// Compares exactly, with no tolerance. A gross price of 12.50 less a discount of 2.50 calls for a
// net price of 10.00, and 9.99 is reported with 10.00 as the expected value.
void r046(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& price = inv.lines[i].price;
        if (!price.gross_price) continue;
        // Without a discount the net price has to equal the gross price.
        const Decimal discount = price.price_discount ? price.price_discount->value : numeric::from_int(0);
        const auto expected = arith::exact_sub(price.gross_price->value, discount);
        // The difference could not be formed exactly, so the error itself is reported; *expected
        // may be read only after this test.
        if (!expected) {
            f.arithmetic_failure(at(Group::BG_25, i, 146), expected.error());
        } else if (*expected != price.net_price.value) {
            f.arithmetic(at(Group::BG_25, i, 146), *expected, price.net_price);
        }
    }
}

void r055(const Invoice& inv, Findings& f) {
    const auto& vat = inv.totals.vat_total;
    const auto& accounting = inv.totals.vat_total_accounting;
    // Zero has no sign, so a zero total agrees with either one: 0.00 beside -5.00 passes, 100.00
    // beside -5.00 is reported.
    if (!vat || !accounting || vat->minor_units == 0 || accounting->minor_units == 0) return;
    if ((vat->minor_units > 0) != (accounting->minor_units > 0)) f.push(term(111));
}

void r061(const Invoice& inv, Findings& f) {
    // 49 and 59 are both direct debits
    if (!inv.payment || (inv.payment->means_code != "49" && inv.payment->means_code != "59")) return;
    // get_if gives null when the details are of another kind than direct debit. Such a payment is
    // then reported just like one with no details or with an empty mandate reference.
    const auto* debit = inv.payment->means ? std::get_if<invoice::DirectDebit>(&*inv.payment->means) : nullptr;
    if (debit && nonempty(debit->mandate_reference)) return;
    // Reported at the group, since the details that would hold the reference may be absent
    // altogether.
    f.push(group(Group::BG_16));
}

void r110(const Invoice& inv, Findings& f) {
    // Without an invoice start there is nothing to compare with. The same goes for a line without
    // a start, which the loop passes over.
    if (!inv.invoicing_period || !inv.invoicing_period->start) return;
    const date::Date start = *inv.invoicing_period->start;
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& period = inv.lines[i].period;
        // Strictly earlier, so a line that starts on the same day as the invoice period passes.
        if (period && period->start && *period->start < start) f.push(at(Group::BG_25, i, 134));
    }
}

// The counterpart of r110 for the end dates: a line may end on the last day of the invoice period
// but not after it.
void r111(const Invoice& inv, Findings& f) {
    if (!inv.invoicing_period || !inv.invoicing_period->end) return;
    const date::Date end = *inv.invoicing_period->end;
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& period = inv.lines[i].period;
        if (period && period->end && *period->end > end) f.push(at(Group::BG_25, i, 135));
    }
}

// Bound to a tolerance in the same way as r040; both variants use the same calculation and differ
// only in the slack allowed.
void r120(const Invoice& inv, Findings& f) { check_line_amount(inv, f, fixed_slack); }
void xr_r120(const Invoice& inv, Findings& f) { check_line_amount(inv, f, currency_slack); }

void r121(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& base = inv.lines[i].price.base_quantity;
        // Written as "not above zero" so that zero and negative quantities are both caught. An
        // absent base quantity passes, and check_line_amount then takes it as 1. A base of zero is
        // skipped there, which leaves this rule to report it.
        if (base && !(base->value > numeric::from_int(0))) f.push(at(Group::BG_25, i, 149));
    }
}

void r130(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& line = inv.lines[i];
        // The unit of the line is the expected value and the unit of the price the one found: a
        // line in KGM with a price per GRM is reported with KGM expected. No code on the price
        // means nothing to compare.
        if (line.price.base_quantity_code && *line.price.base_quantity_code != line.unit_code)
            f.arithmetic(at(Group::BG_25, i, 150), line.unit_code, *line.price.base_quantity_code);
    }
}

// ---- code lists and type codes ----

void cl001(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.attachments.size(); ++i) {
        const auto& a = inv.attachments[i].attachment;
        // An entry without an embedded attachment has no MIME code to test.
        if (a && !codes::contains(codes::MIME, a->mime_code)) f.push(at(Group::BG_24, i, 125));
    }
}

// A blank code counts as absent and is not outside any list. The test comes first because the
// dereference after it needs a value.
bool outside(const std::optional<std::string>& code, std::span<const std::string_view> list) {
    return non_blank(code) && !codes::contains(list, *code);
}

// Document allowances report at their own entry and term, BT-98. Those of a line report at the
// line with BT-140, so two unknown codes on one line share a path.
void cl002(const Invoice& inv, Findings& f) {
    const std::span<const std::string_view> list = codes::generated::ALLOWANCE_REASON_CODES;
    for (std::size_t i = 0; i < inv.allowances.size(); ++i)
        if (outside(inv.allowances[i].reason_code, list)) f.push(at(Group::BG_20, i, 98));
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        for (const auto& a : inv.lines[i].allowances)
            if (outside(a.reason_code, list)) f.push(at(Group::BG_25, i, 140));
}

// The same walk as cl002 for charges, with their own code list and the terms BT-105 and BT-145.
void cl003(const Invoice& inv, Findings& f) {
    const std::span<const std::string_view> list = codes::generated::CHARGE_REASON_CODES;
    for (std::size_t i = 0; i < inv.charges.size(); ++i)
        if (outside(inv.charges[i].reason_code, list)) f.push(at(Group::BG_21, i, 105));
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        for (const auto& c : inv.lines[i].charges)
            if (outside(c.reason_code, list)) f.push(at(Group::BG_25, i, 145));
}

void cl006(const Invoice& inv, Findings& f) {
    if (outside(inv.vat_point_date_code, codes::generated::VAT_POINT_DATE_CODES)) f.push(term(8));
}

void cl008(const Invoice& inv, Findings& f) {
    const auto unknown = [](const invoice::Party& p) {
        // An address that states no scheme is not reported here. The list is the narrower Peppol
        // one, so a scheme can be a known EAS code and still be reported.
        return p.electronic_address && p.electronic_address->scheme &&
               !codes::contains(lists::ADDRESS_SCHEME, *p.electronic_address->scheme);
    };
    // Reported at the party's group, once for each party.
    if (unknown(inv.seller)) f.push(group(Group::BG_4));
    if (unknown(inv.buyer)) f.push(group(Group::BG_7));
}

void p0100(const Invoice& inv, Findings& f) {
    if (!billing(inv) || !inv.type_code) return;
    // A code of the general credit note list is let through here because p0101 judges it. The two
    // conditions on that list are opposites, so no type code is reported by both rules.
    if (!codes::contains(codes::generated::CREDIT_NOTE_TYPE_CODES, *inv.type_code) &&
        !codes::contains(lists::INVOICE_TYPE, *inv.type_code))
        f.push(term(3));
}

void p0101(const Invoice& inv, Findings& f) {
    if (!billing(inv) || !inv.type_code) return;
    // Only a code that is a credit note type at all is held against the five Peppol accepts: 381
    // is one of them, and a code of the general list outside the five is reported.
    if (codes::contains(codes::generated::CREDIT_NOTE_TYPE_CODES, *inv.type_code) &&
        !codes::contains(lists::CREDIT_NOTE_TYPE, *inv.type_code))
        f.push(term(3));
}

// ---- exemption reasons and countries ----

// An exemption reason code (any letter case, nothing around it) fixes the category.
template <const std::string_view& Reason, const std::string_view& Category>
void exemption(const Invoice& inv, Findings& f) {
    // Each VAT breakdown entry is judged alone. With VATEX-EU-IC bound to K, an entry with the
    // reason "vatex-eu-ic" and the category E is reported at BT-118. The reason may be in any
    // letter case, the category has to match exactly. An entry with another reason or none is
    // passed over.
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        const auto& b = inv.vat_breakdown[i];
        if (b.exemption_reason_code && text::ascii_iequals(*b.exemption_reason_code, Reason) && b.category != Category)
            f.push(at(Group::BG_23, i, 118));
    }
}

// Named constants rather than literals, because exemption takes its arguments by reference as
// template arguments, and these must refer to objects with static storage.
constexpr std::string_view vatex_g = "VATEX-EU-G", vatex_o = "VATEX-EU-O", vatex_ic = "VATEX-EU-IC",
                           vatex_ae = "VATEX-EU-AE", vatex_d = "VATEX-EU-D", vatex_f = "VATEX-EU-F",
                           vatex_i = "VATEX-EU-I", vatex_j = "VATEX-EU-J";
constexpr std::string_view cat_g = "G", cat_o = "O", cat_k = "K", cat_ae = "AE", cat_e = "E";

// The view points into the string of the optional it is given, so it holds only as long as the
// invoice is alive and unchanged.
std::optional<std::string_view> view(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// Sorts out the permitted cases one after another: a type other than the three, two German
// addresses, and for 384 two Slovak parties. What is left is reported.
void p0112(const Invoice& inv, Findings& f) {
    if (!inv.type_code) return;
    const std::string_view type = text::trim(*inv.type_code);
    if (type != "326" && type != "384" && type != "389") return;
    if (both_de(inv)) return;
    // The order matters: peppol_country takes the first identifier that has two characters, so the
    // tax representative's counts only when the seller's own gives nothing.
    const std::array<std::optional<std::string_view>, 2> seller_ids{
        view(inv.seller.vat_identifier),
        inv.tax_representative ? view(inv.tax_representative->vat_identifier) : std::nullopt};
    const std::array<std::optional<std::string_view>, 1> buyer_ids{view(inv.buyer.vat_identifier)};
    // Read from the VAT identifier before the address, unlike both_de: a seller with an address in
    // SK and an identifier starting with CZ counts as CZ.
    const std::string seller = peppol_country(seller_ids, view(inv.seller.address.country));
    const std::string buyer = peppol_country(buyer_ids, view(inv.buyer.address.country));
    // The pair opens 384 only; 326 and 389 between two Slovak parties are still reported.
    if (type == "384" && seller == "SK" && buyer == "SK") return;
    f.push(term(3));
}

// ---- identifier schemes ----

template <const std::string_view& Scheme, bool (*Valid)(std::string_view), bool AddressesOnly = false>
void scheme_rule(const Invoice& inv, Findings& f) {
    // Turns a scheme and its validator into a plain function of invoice and findings, the form a
    // Rule record stores.
    check_scheme(inv, f, Scheme, AddressesOnly, Valid);
}

// Template arguments of scheme_rule, held as named constants for the same reason as the exemption
// codes.
constexpr std::string_view s0088 = "0088", s0192 = "0192", s0184 = "0184", s0208 = "0208", s0201 = "0201",
                           s0210 = "0210", s9907 = "9907", s0211 = "0211", s0007 = "0007", s0151 = "0151",
                           s0096 = "0096", s0198 = "0198", s0106 = "0106", s0190 = "0190", s9944 = "9944",
                           s0217 = "0217";

// Examines the VAT identifiers themselves, whatever scheme they are under, while COMMON_R056_1
// examines identifiers that state scheme 9944.
void common_r056_2(const Invoice& inv, Findings& f) {
    const auto check = [&](const std::optional<std::string>& vat, Path path) {
        if (!vat) return;
        const std::string normal = normalize_space(*vat);
        // Only a text that starts with "NL" after normalising is held to the Dutch format; "DE..."
        // and "nl..." pass unexamined. NL123456789B12 is accepted, while NL12345678B12, one digit
        // short, is reported. dutch_vat normalises by itself, so it gets the stored text.
        if (normal.size() > 1 && normal.starts_with("NL") && !dutch_vat(*vat)) f.push(std::move(path));
    };
    check(inv.seller.vat_identifier, in_group(Group::BG_4, 31));
    check(inv.buyer.vat_identifier, in_group(Group::BG_7, 48));
    if (inv.tax_representative) check(inv.tax_representative->vat_identifier, in_group(Group::BG_11, 63));
}

// The readers count a line's document references that are not its invoiced object.
void r101(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        // One finding for each reference, so a line with three of them is reported three times at
        // the same path.
        for (std::size_t k = 0; k < inv.lines[i].other_references; ++k) f.push(at(Group::BG_25, i, 128));
    }
}

// Finds nothing, whatever the invoice. A record that carries it still provides the rule's id, text
// and severity.
void never(const Invoice&, Findings&) {}

// The terms check_scheme can report: BT-29, 30 and 34 of the seller, BT-46, 47 and 49 of the
// buyer, BT-60 and 61 of the payee. A change to the terms there has to be repeated here.
constexpr auto common_terms = term_list<29, 30, 34, 46, 47, 49, 60, 61>;
constexpr auto exemption_terms = term_list<121, 118>;
constexpr std::string_view exemption_text = "Tax category MUST be the one the VATEX exemption reason code implies.";
// Shared by the two variants of the rule, which also have the same id, so their wording cannot
// drift apart.
constexpr std::string_view r040_text =
    "Allowance/charge amount must equal base amount * percentage/100 if base amount and percentage exists.";
constexpr std::string_view r120_text =
    "Invoice line net amount MUST equal (Invoiced quantity * (Item net price/item price base quantity) + Sum of "
    "invoice line charge amount - Sum of invoice line allowance amount).";
constexpr std::string_view fiscale_text = "Tax Code (Codice Fiscale) must be stated in the correct format";

constexpr Basis artefact = Basis::artefact;
constexpr Severity fatal = Severity::fatal;
constexpr Severity warning = Severity::warning;

}  // namespace

// ---- helpers ----

Decimal fixed_slack(const Invoice&) { return numeric::from_minor_units(2); }

// An invoice with no currency compares unequal to HUF and gets the same two minor units as
// fixed_slack.
Decimal currency_slack(const Invoice& invoice) {
    if (invoice.currency == "HUF") return *numeric::make_decimal(5, 1);
    return numeric::from_minor_units(2);
}

// The limit itself is still within: with a slack of 0.02, 19.02 agrees with 19.00 and 19.03 does
// not. A difference that cannot be computed counts as outside, so callers report rather than pass
// over it.
bool within(const Decimal& a, const Decimal& b, const Decimal& slack) {
    const auto d = numeric::checked_sub(a, b);
    return d && numeric::abs(*d) <= slack;
}

void check_basis(amount::InvoiceAmount amount, amount::InvoiceAmount base_amount, const numeric::Percentage& percentage,
                 const Path& path, Findings& findings, const Decimal& slack) {
    // For a base of 33.33 and 7.5 percent the product is 249.975. An amount of 2.50 becomes
    // 250.00, which is 0.025 away and well inside a slack of 0.02 scaled to 2. An amount of 2.60
    // becomes 260.00 and is reported with the expected value 2.50.
    const auto product = numeric::checked_mul(arith::to_decimal(base_amount), percentage.value);
    if (!product) return out_of_range(findings, path);
    // compared scaled by 100, so that no division rounds before the comparison
    const auto scaled_amount = numeric::checked_mul(arith::to_decimal(amount), hundred);
    // The slack has to grow with the two sides; left unscaled it would be a hundred times too
    // strict.
    const auto scaled_slack = numeric::checked_mul(slack, hundred);
    // When the amount or the slack cannot be scaled, control falls through and the amount is
    // reported as a mismatch instead of being accepted.
    if (scaled_amount && scaled_slack && within(*product, *scaled_amount, *scaled_slack)) return;
    // Reached only after a mismatch. The division and the rounding serve the value shown in the
    // finding and have no part in the decision.
    const auto expected = numeric::checked_div(*product, hundred);
    if (!expected) return out_of_range(findings, path);
    findings.arithmetic(path, numeric::round_half_even(*expected, 2), amount);
}

void check_allowance_basis(const Invoice& invoice, Findings& findings, Tolerance tolerance) {
    // The tolerance depends on the invoice alone, so it is worked out once for all entries.
    const Decimal slack = tolerance(invoice);
    const auto one = [&](const auto& e, const Path& path) {
        // An entry with only one of the two values is not an arithmetic matter; r041 and r042
        // report it.
        if (e.base_amount && e.percentage) check_basis(e.amount, *e.base_amount, *e.percentage, path, findings, slack);
    };
    for (std::size_t i = 0; i < invoice.allowances.size(); ++i) one(invoice.allowances[i], at(Group::BG_20, i, 92));
    for (std::size_t i = 0; i < invoice.charges.size(); ++i) one(invoice.charges[i], at(Group::BG_21, i, 99));
    // Both kinds of line entry report at BT-136 of the line, as in basis_pair.
    for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
        for (const auto& a : invoice.lines[i].allowances) one(a, at(Group::BG_25, i, 136));
        for (const auto& c : invoice.lines[i].charges) one(c, at(Group::BG_25, i, 136));
    }
}

namespace {

// quantity x price / base by the first way that holds: exact product first, then
// dividing the larger factor first, and only then rounding products
std::optional<Decimal> quantity_times_price(const Decimal& quantity, const Decimal& price, const Decimal& base) {
    // Compared by magnitude, so that a negative quantity, as on a correction, is still recognised
    // as the larger factor.
    const bool quantity_larger = numeric::abs(quantity) >= numeric::abs(price);
    const Decimal& larger = quantity_larger ? quantity : price;
    const Decimal& smaller = quantity_larger ? price : quantity;
    // The usual way: 12 x 2.50 is exactly 30.00, and dividing by a base of 100 gives 0.30. Only
    // the division can round here.
    if (const auto p = arith::exact_mul(quantity, price))
        if (const auto x = numeric::checked_div(*p, base)) return x;
    // With a base above 1 this shrinks the larger factor first, so the product after it may fit
    // where the direct one did not. The quotient is kept because the last fallback needs it again.
    const auto q = numeric::checked_div(larger, base);
    if (q)
        if (const auto x = arith::exact_mul(*q, smaller)) return *x;
    if (const auto p = numeric::checked_mul(quantity, price))
        if (const auto x = numeric::checked_div(*p, base)) return x;
    // The last resort, in which both the quotient and the product may be rounded. An empty result
    // means that no way worked, and the caller reports the line as out of range.
    if (q) return numeric::checked_mul(*q, smaller);
    return std::nullopt;
}

}  // namespace

// For 10 units at 4.00 per 2, with a charge of 1.50 and an allowance of 0.50, the expected amount
// is 10 x 4.00 / 2 + 1.50 - 0.50 = 21.00. With a slack of 0.02, a stated 21.02 passes and 21.05 is
// reported.
void check_line_amount(const Invoice& invoice, Findings& findings, Tolerance tolerance) {
    const Decimal slack = tolerance(invoice);
    const auto amount_of = [](const invoice::LineAllowanceCharge& e) { return e.amount; };
    for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
        const auto& line = invoice.lines[i];
        const Path path = at(Group::BG_25, i, 131);
        // A price without a base quantity is a price for one unit.
        const Decimal base = line.price.base_quantity ? line.price.base_quantity->value : numeric::from_int(1);
        // Division by zero has no result to compare, and r121 already reports such a base. A
        // negative base is still calculated with.
        if (numeric::is_zero(base)) continue;
        const Decimal charges = arith::exact_sum(line.charges | std::views::transform(amount_of));
        const Decimal allowances = arith::exact_sum(line.allowances | std::views::transform(amount_of));
        const auto x = quantity_times_price(line.quantity.value, line.price.net_price.value, base);
        if (!x) {
            out_of_range(findings, path);
            // Moves on to the next line, so one line beyond the number range does not hide
            // mismatches in the others.
            continue;
        }
        const auto plus = numeric::checked_add(*x, charges);
        // The subtraction is tried only when the addition worked; a failure of either ends up in
        // the same out of range finding.
        const auto expected = plus ? numeric::checked_sub(*plus, allowances) : std::nullopt;
        if (!expected) {
            out_of_range(findings, path);
            continue;
        }
        // The unrounded value is compared; rounding to two places happens only for the value
        // shown.
        if (!within(*expected, arith::to_decimal(line.net_amount), slack))
            findings.arithmetic(path, numeric::round_half_even(*expected, 2), line.net_amount);
    }
}

// Outer blanks are ignored, but the rest has to match a name in full and in the same letter case;
// there is no matching by prefix. Anything else, the empty text included, is not approved.
ProcessClass peppol_process(std::string_view business_process) {
    const std::string_view p = text::trim(business_process);
    if (p == "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0" || p == "urn:peppol:france:billing:regulated" ||
        p == "urn:peppol:france:billing:non-regulated")
        return ProcessClass::billing;
    if (p == "urn:peppol:bis:billing_with_response") return ProcessClass::billing_with_response;
    return ProcessClass::not_approved;
}

namespace {

// Changes the bytes a to z and no others, so the bytes of a multi-byte character stay intact and
// the result does not depend on the locale.
std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::string peppol_country(std::span<const std::optional<std::string_view>> identifiers,
                           std::optional<std::string_view> fallback) {
    // The first identifier with at least two characters decides, and later ones are not looked at.
    // An absent one, or one of a single character, is passed over.
    for (const auto& id : identifiers) {
        if (!id) continue;
        const std::string_view t = text::trim(*id);
        // two characters, not two bytes
        std::size_t end = 0;
        int count = 0;
        // Steps by whole characters: for "SK2020" the end is 2, while for a text that starts with
        // a two-byte letter and then an ASCII one it is 3. Cutting at two bytes would lose the
        // second character.
        while (end < t.size() && count < 2) {
            end += text::decode(t, end).length;
            ++count;
        }
        if (count == 2) return ascii_upper(t.substr(0, end));
    }
    // The fallback is a country code already, so it is trimmed and put in upper case but not cut
    // to two characters.
    if (fallback) return ascii_upper(text::trim(*fallback));
    // A placeholder for a country that cannot be told; it is not equal to SK, so p0112 does not
    // take such a party for a Slovak one.
    return "XX";
}

// Applies one validator to the identifiers that state one scheme and reports those it refuses.
// Identifiers of other schemes are left to their own rules.
void check_scheme(const Invoice& invoice, Findings& findings, std::string_view scheme, bool addresses_only,
                  bool (*valid)(std::string_view)) {
    const auto one = [&](const identifier::Identifier& id, Group g, std::uint16_t t) {
        // The content is passed on as stored, and the validator decides about blanks: " 12345678"
        // passes under 0106 and is refused under 0184.
        if (id.scheme == scheme && !valid(id.content)) findings.push(in_group(g, t));
    };
    const auto party = [&](const invoice::Party& p, Group g, std::uint16_t address, std::uint16_t ids,
                           std::uint16_t legal) {
        if (p.electronic_address) one(*p.electronic_address, g, address);
        // The address has to be handled before this return, since it is the only thing an
        // address-only rule looks at.
        if (addresses_only) return;
        // A party can have several identifiers; each refused one gives a finding, all with the
        // same path.
        for (const auto& id : p.identifiers) one(id, g, ids);
        if (p.legal_registration) one(*p.legal_registration, g, legal);
    };
    // The numbers follow the parameter order address, identifiers, legal registration. They are
    // all of one type, so the compiler would not notice a swap, and findings would name the wrong
    // term.
    party(invoice.seller, Group::BG_4, 34, 29, 30);
    party(invoice.buyer, Group::BG_7, 49, 46, 47);
    // Only the payee's identifier and legal registration are examined, so an address-only rule has
    // nothing more to do here.
    if (addresses_only || !invoice.payee) return;
    if (invoice.payee->identifier) one(*invoice.payee->identifier, Group::BG_10, 60);
    if (invoice.payee->legal_registration) one(*invoice.payee->legal_registration, Group::BG_10, 61);
}

// ---- the records ----

constexpr Rule R001{.id = "PEPPOL-EN16931-R001", .text = "Business process MUST be provided.",
                    .terms = term_list<23>, .check = r001, .basis = artefact, .severity = fatal};
constexpr Rule R002{.id = "PEPPOL-EN16931-R002",
                    .text = "No more than one note is allowed on document level, unless both the buyer and seller "
                            "are German organizations.",
                    .terms = term_list<22>, .check = r002, .basis = artefact, .severity = fatal};
// Both terms that can satisfy the rule are listed, although a finding names BT-10.
constexpr Rule R003{.id = "PEPPOL-EN16931-R003", .text = "A buyer reference or purchase order reference MUST be provided.",
                    .terms = term_list<10, 13>, .check = r003, .basis = artefact, .severity = fatal};
constexpr Rule R004{.id = "PEPPOL-EN16931-R004",
                    .text = "Specification identifier MUST begin with the value "
                            "'urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0' and follow "
                            "the format rules for the identifier.",
                    .terms = term_list<24>, .check = r004, .basis = artefact, .severity = fatal};
constexpr Rule R005{.id = "PEPPOL-EN16931-R005",
                    .text = "VAT accounting currency code MUST be different from invoice currency code when provided.",
                    .terms = term_list<6, 5>, .check = r005, .basis = artefact, .severity = fatal};
constexpr Rule R007{.id = "PEPPOL-EN16931-R007", .text = "Business process MUST have an approved identifier.",
                    .terms = term_list<23>, .check = r007, .basis = artefact, .severity = fatal};
constexpr Rule R010{.id = "PEPPOL-EN16931-R010", .text = "Buyer electronic address MUST be provided.",
                    .terms = term_list<49>, .check = r010, .basis = artefact, .severity = fatal};
constexpr Rule R020{.id = "PEPPOL-EN16931-R020", .text = "Seller electronic address MUST be provided.",
                    .terms = term_list<34>, .check = r020, .basis = artefact, .severity = fatal};
constexpr Rule R040{.id = "PEPPOL-EN16931-R040", .text = r040_text, .terms = term_list<92, 93, 94>,
                    .check = r040, .basis = artefact, .severity = fatal};
constexpr Rule R041{.id = "PEPPOL-EN16931-R041",
                    .text = "Allowance/charge base amount MUST be provided when allowance/charge percentage is "
                            "provided.",
                    .terms = term_list<93, 94>, .check = r041, .basis = artefact, .severity = fatal};
constexpr Rule R042{.id = "PEPPOL-EN16931-R042",
                    .text = "Allowance/charge percentage MUST be provided when allowance/charge base amount is "
                            "provided.",
                    .terms = term_list<93, 94>, .check = r042, .basis = artefact, .severity = fatal};
constexpr Rule R046{.id = "PEPPOL-EN16931-R046",
                    .text = "Item net price MUST equal (Gross price - Allowance amount) when gross price is provided.",
                    .terms = term_list<146, 148, 147>, .check = r046, .basis = artefact, .severity = fatal};
constexpr Rule R055{.id = "PEPPOL-EN16931-R055",
                    .text = "Invoice total VAT amount and Invoice total VAT amount in accounting currency MUST have "
                            "the same operational sign.",
                    .terms = term_list<110, 111>, .check = r055, .basis = artefact, .severity = fatal};
// No terms are listed, since the check reports at the group BG-16.
constexpr Rule R061{.id = "PEPPOL-EN16931-R061", .text = "Mandate reference MUST be provided for direct debit.",
                    .terms = {}, .check = r061, .basis = artefact, .severity = fatal};
constexpr Rule R110{.id = "PEPPOL-EN16931-R110", .text = "Start date of line period MUST be within invoice period.",
                    .terms = term_list<134, 73>, .check = r110, .basis = artefact, .severity = fatal};
constexpr Rule R111{.id = "PEPPOL-EN16931-R111", .text = "End date of line period MUST be within invoice period.",
                    .terms = term_list<135, 74>, .check = r111, .basis = artefact, .severity = fatal};
constexpr Rule R120{.id = "PEPPOL-EN16931-R120", .text = r120_text, .terms = term_list<131, 129, 146, 149>,
                    .check = r120, .basis = artefact, .severity = fatal};
constexpr Rule R121{.id = "PEPPOL-EN16931-R121", .text = "Base quantity MUST be a positive number above zero.",
                    .terms = term_list<149>, .check = r121, .basis = artefact, .severity = fatal};
constexpr Rule R130{.id = "PEPPOL-EN16931-R130",
                    .text = "Unit code of price base quantity MUST be same as invoiced quantity.",
                    .terms = term_list<150, 130>, .check = r130, .basis = artefact, .severity = fatal};
// Has the same id as R040, so running both on one invoice could report the same entry twice under
// one id.
constexpr Rule XR_R040{.id = "PEPPOL-EN16931-R040", .text = r040_text, .terms = term_list<92, 93, 94>,
                       .check = xr_r040, .basis = artefact, .severity = fatal};
// Differs from R120 in severity as well as in tolerance: a mismatch is a warning here and fatal
// there.
constexpr Rule XR_R120{.id = "PEPPOL-EN16931-R120", .text = r120_text, .terms = term_list<131, 129, 146, 149>,
                       .check = xr_r120, .basis = artefact, .severity = warning};

constexpr Rule CL001{.id = "PEPPOL-EN16931-CL001", .text = "Mime code must be according to subset of IANA code list.",
                     .terms = term_list<125>, .check = cl001, .basis = artefact, .severity = fatal};
constexpr Rule CL002{.id = "PEPPOL-EN16931-CL002", .text = "Reason code MUST be according to subset of UNCL 5189 D.16B.",
                     .terms = {}, .check = cl002, .basis = artefact, .severity = fatal};
constexpr Rule CL003{.id = "PEPPOL-EN16931-CL003", .text = "Reason code MUST be according to UNCL 7161 D.16B.",
                     .terms = {}, .check = cl003, .basis = artefact, .severity = fatal};
constexpr Rule CL006{.id = "PEPPOL-EN16931-CL006",
                     .text = "Invoice period description code must be according to UNCL 2005 D.16B.", .terms = {},
                     .check = cl006, .basis = artefact, .severity = fatal};
constexpr Rule CL008{.id = "PEPPOL-EN16931-CL008",
                     .text = "Electronic address identifier scheme must be from the codelist \"Electronic Address "
                             "Identifier Scheme\".",
                     .terms = term_list<34, 49>, .check = cl008, .basis = artefact, .severity = fatal};
// P0100 and P0101 report at the same term but on separate sets of codes, so both are needed to
// cover the type code.
constexpr Rule P0100{.id = "PEPPOL-EN16931-P0100", .text = "Invoice type code MUST be set according to the profile.",
                     .terms = term_list<3>, .check = p0100, .basis = artefact, .severity = fatal};
constexpr Rule P0101{.id = "PEPPOL-EN16931-P0101",
                     .text = "Credit note type code MUST be set according to the profile.", .terms = term_list<3>,
                     .check = p0101, .basis = artefact, .severity = fatal};

// Each of the records P0104 to P0111 instantiates exemption with one pair of reason and category,
// so a wrong pair here changes the rule without any change to the check.
constexpr Rule P0104{.id = "PEPPOL-EN16931-P0104", .text = exemption_text, .terms = exemption_terms,
                     .check = exemption<vatex_g, cat_g>, .basis = artefact, .severity = fatal};
constexpr Rule P0105{.id = "PEPPOL-EN16931-P0105", .text = exemption_text, .terms = exemption_terms,
                     .check = exemption<vatex_o, cat_o>, .basis = artefact, .severity = fatal};
// The category does not repeat the letters of the reason here: VATEX-EU-IC goes with K.
constexpr Rule P0106{.id = "PEPPOL-EN16931-P0106", .text = exemption_text, .terms = exemption_terms,
                     .check = exemption<vatex_ic, cat_k>, .basis = artefact, .severity = fatal};
constexpr Rule P0107{.id = "PEPPOL-EN16931-P0107", .text = exemption_text, .terms = exemption_terms,
                     .check = exemption<vatex_ae, cat_ae>, .basis = artefact, .severity = fatal};
constexpr Rule P0108{.id = "PEPPOL-EN16931-P0108", .text = exemption_text, .terms = exemption_terms,
                     .check = exemption<vatex_d, cat_e>, .basis = artefact, .severity = fatal};
constexpr Rule P0109{.id = "PEPPOL-EN16931-P0109", .text = exemption_text, .terms = exemption_terms,
                     .check = exemption<vatex_f, cat_e>, .basis = artefact, .severity = fatal};
constexpr Rule P0110{.id = "PEPPOL-EN16931-P0110", .text = exemption_text, .terms = exemption_terms,
                     .check = exemption<vatex_i, cat_e>, .basis = artefact, .severity = fatal};
constexpr Rule P0111{.id = "PEPPOL-EN16931-P0111", .text = exemption_text, .terms = exemption_terms,
                     .check = exemption<vatex_j, cat_e>, .basis = artefact, .severity = fatal};
constexpr Rule P0112{.id = "PEPPOL-EN16931-P0112",
                     .text = "Invoice type codes 326 and 389 are only allowed when both buyer and seller are German "
                             "organizations. Invoice type code 384 is only allowed when both buyer and seller are "
                             "German organizations or both are Slovak organizations.",
                     .terms = term_list<3>, .check = p0112, .basis = artefact, .severity = fatal};

constexpr Rule COMMON_R040{.id = "PEPPOL-COMMON-R040", .text = "GLN must have a valid format according to GS1 rules.",
                           .terms = common_terms, .check = scheme_rule<s0088, gln>, .basis = artefact,
                           .severity = fatal};
constexpr Rule COMMON_R041{.id = "PEPPOL-COMMON-R041",
                           .text = "Norwegian organization number MUST be stated in the correct format.",
                           .terms = common_terms, .check = scheme_rule<s0192, no_orgnr>, .basis = artefact,
                           .severity = fatal};
constexpr Rule COMMON_R042{.id = "PEPPOL-COMMON-R042",
                           .text = "Danish organization number (CVR) MUST be stated in the correct format.",
                           .terms = common_terms, .check = scheme_rule<s0184, dk_cvr>, .basis = artefact,
                           .severity = fatal};
constexpr Rule COMMON_R043{.id = "PEPPOL-COMMON-R043",
                           .text = "Belgian enterprise number MUST be stated in the correct format.",
                           .terms = common_terms, .check = scheme_rule<s0208, be_enterprise_number>,
                           .basis = artefact, .severity = fatal};
// The records for the Italian schemes 0201, 0210, 9907 and 0211 are warnings, while the GLN,
// Norwegian, Danish, Belgian, Swedish and Australian ones are fatal.
constexpr Rule COMMON_R044{.id = "PEPPOL-COMMON-R044",
                           .text = "IPA Code (Codice Univoco Unità Organizzativa) must be stated in the correct format",
                           .terms = common_terms, .check = scheme_rule<s0201, codice_ipa>, .basis = artefact,
                           .severity = warning};
constexpr Rule COMMON_R045{.id = "PEPPOL-COMMON-R045", .text = fiscale_text, .terms = common_terms,
                           .check = scheme_rule<s0210, codice_fiscale>, .basis = artefact, .severity = warning};
// The same validator as for 0210, but the last argument limits the rule to electronic addresses;
// it is the only record that sets it.
constexpr Rule COMMON_R046{.id = "PEPPOL-COMMON-R046", .text = fiscale_text, .terms = common_terms,
                           .check = scheme_rule<s9907, codice_fiscale, true>, .basis = artefact,
                           .severity = warning};
// partita_iva accepts a text without the prefix, so 12345678901 gives no warning, while
// IT00743110158 does because of its last digit.
constexpr Rule COMMON_R047{.id = "PEPPOL-COMMON-R047",
                           .text = "Italian VAT Code (Partita Iva) must be stated in the correct format",
                           .terms = common_terms, .check = scheme_rule<s0211, partita_iva>, .basis = artefact,
                           .severity = warning};
constexpr Rule COMMON_R049{.id = "PEPPOL-COMMON-R049",
                           .text = "Swedish organization number MUST be stated in the correct format.",
                           .terms = common_terms, .check = scheme_rule<s0007, se_orgnr>, .basis = artefact,
                           .severity = fatal};
constexpr Rule COMMON_R050{.id = "PEPPOL-COMMON-R050",
                           .text = "Australian Business Number (ABN) MUST be stated in the correct format.",
                           .terms = common_terms, .check = scheme_rule<s0151, abn>, .basis = artefact,
                           .severity = fatal};
// dk_p_number examines the text as stored, so a blank before or after ten correct digits is fatal.
constexpr Rule COMMON_R052{.id = "PEPPOL-COMMON-R052",
                           .text = "Danish chamber of commerce number (P) MUST be stated in the correct format.",
                           .terms = common_terms, .check = scheme_rule<s0096, dk_p_number>, .basis = artefact,
                           .severity = fatal};
// The "DK" is required here, whereas scheme 0184 accepts the eight digits with or without it.
constexpr Rule COMMON_R053{.id = "PEPPOL-COMMON-R053",
                           .text = "Danish ERSTORG number (SE) MUST be stated in the correct format.",
                           .terms = common_terms, .check = scheme_rule<s0198, dk_and_eight>, .basis = artefact,
                           .severity = fatal};
constexpr Rule COMMON_R054{.id = "PEPPOL-COMMON-R054",
                           .text = "Dutch Chamber of Commerce (KVK) numbers (0106) MUST be stated in the correct "
                                   "format (12345678).",
                           .terms = common_terms, .check = scheme_rule<s0106, kvk>, .basis = artefact,
                           .severity = warning};
constexpr Rule COMMON_R055{.id = "PEPPOL-COMMON-R055",
                           .text = "Dutch organization identification numbers (0190) MUST be stated in the correct "
                                   "format (12345678901234567890).",
                           .terms = common_terms, .check = scheme_rule<s0190, oin>, .basis = artefact,
                           .severity = warning};
constexpr Rule COMMON_R056_1{.id = "PEPPOL-COMMON-R056-1",
                             .text = "Dutch VAT numbers (9944) MUST be stated in the correct format (NL123456789B12).",
                             .terms = common_terms, .check = scheme_rule<s9944, dutch_vat>, .basis = artefact,
                             .severity = warning};
constexpr Rule COMMON_R057{.id = "PEPPOL-COMMON-R057",
                           .text = "Dutch Chamber of Commerce Establishment numbers (0217) MUST be stated in the "
                                   "correct format (123456789012).",
                           .terms = common_terms, .check = scheme_rule<s0217, kvk_establishment>, .basis = artefact,
                           .severity = warning};
// Its terms are the three VAT identifiers common_r056_2 reads, of the seller, the buyer and the
// tax representative, and not the common ones.
constexpr Rule COMMON_R056_2{.id = "PEPPOL-COMMON-R056-2",
                             .text = "Dutch VAT numbers MUST have the format (NL123456789B12).",
                             .terms = term_list<31, 48, 63>, .check = common_r056_2, .basis = artefact,
                             .severity = warning};

// The records from here down to R100 have never as their check and so yield no finding; they keep
// the ids and texts of their rules available.
constexpr Rule F001{.id = "PEPPOL-EN16931-F001", .text = "A date MUST be formatted YYYY-MM-DD.", .terms = {},
                    .check = never, .basis = artefact, .severity = fatal};
constexpr Rule R008{.id = "PEPPOL-EN16931-R008", .text = "Document MUST not contain empty elements.", .terms = {},
                    .check = never, .basis = artefact, .severity = fatal};
constexpr Rule R043{.id = "PEPPOL-EN16931-R043",
                    .text = "Allowance/charge ChargeIndicator value MUST equal 'true' or 'false'.", .terms = {},
                    .check = never, .basis = artefact, .severity = fatal};
constexpr Rule R044{.id = "PEPPOL-EN16931-R044",
                    .text = "Charge on price level is NOT allowed. Only value 'false' allowed.", .terms = {},
                    .check = never, .basis = artefact, .severity = fatal};
constexpr Rule R051{.id = "PEPPOL-EN16931-R051",
                    .text = "All currencyID attributes must have the same value as the invoice currency code (BT-5), "
                            "except for the tax amount in accounting currency.",
                    .terms = {}, .check = never, .basis = artefact, .severity = fatal};
constexpr Rule CL007{.id = "PEPPOL-EN16931-CL007", .text = "Currency code must be according to ISO 4217:2005.",
                     .terms = {}, .check = never, .basis = artefact, .severity = fatal};
constexpr Rule R053{.id = "PEPPOL-EN16931-R053", .text = "Only one tax total with tax subtotals MUST be provided.",
                    .terms = {}, .check = never, .basis = artefact, .severity = fatal};
constexpr Rule R054{.id = "PEPPOL-EN16931-R054",
                    .text = "Only one tax total without tax subtotals MUST be provided when tax currency code is "
                            "provided.",
                    .terms = {}, .check = never, .basis = artefact, .severity = fatal};
constexpr Rule R080{.id = "PEPPOL-EN16931-R080", .text = "Only one project reference is allowed on document level.",
                    .terms = {}, .check = never, .basis = artefact, .severity = fatal};
constexpr Rule R100{.id = "PEPPOL-EN16931-R100", .text = "Only one invoiced object is allowed pr line.", .terms = {},
                    .check = never, .basis = artefact, .severity = fatal};
// Unlike the records just above, this one has a working check, based on the number of other
// references counted for each line.
constexpr Rule R101{.id = "PEPPOL-EN16931-R101",
                    .text = "Element Document reference can only be used for Invoice line object.", .terms = {},
                    .check = r101, .basis = artefact, .severity = fatal};

}  // namespace belvarn::validation::rules::peppol
