/*
 * Holds the checks behind the rule records: each reads the invoice, changes nothing in it and
 * reports through Findings, so a check that adds nothing has passed. They share small helpers for
 * building paths, for telling absent, empty and blank text apart, and for comparing sums as exact
 * decimals. Checks are independent and may run in any order, but some are paired: a code-list
 * check skips a blank code because the matching presence check reports it. Totals are compared as
 * the invoice states them, so one wrong figure does not spread through the later sums.
 */
#include "core/validation/rules/en16931/en16931.hpp"

#include "core/codes/guard.hpp"
#include "core/invoice/invoice.hpp"
#include "core/text/text.hpp"
#include "core/validation/rules/arith/arith.hpp"

#include <optional>
#include <ranges>
#include <string>

namespace belvarn::validation::rules::en16931_checks {

namespace {

using bt::BtId;
using bt::Group;
using bt::Path;
using invoice::Invoice;
using invoice::InvoiceAmount;

Path at(std::uint16_t term) { return Path{.term = BtId{term}}; }
Path at(Group group, std::uint16_t term) { return Path{.group = group, .term = BtId{term}}; }
// The index is the zero-based position in the list, so the third line appears as BG-25[2].
Path at(Group group, std::size_t index, std::uint16_t term) {
    return Path{.group = group, .index = index, .term = BtId{term}};
}

// Spaces count as content here: a name of one space passes, whereas the blank test below would
// reject it. Which helper a check uses therefore decides what it accepts.
bool absent_or_empty(const std::optional<std::string>& s) { return !s || s->empty(); }
bool absent_or_blank(const std::optional<std::string>& s) { return !s || text::is_blank(*s); }
// The exact opposite of absent_or_blank, so a code is reported either as missing or as unknown,
// never as both.
bool present_not_blank(const std::optional<std::string>& s) { return s && !text::is_blank(*s); }

// The sign is stored apart from the digits, so a zero can carry a minus. Without the second test a
// price of -0.00 would be reported as negative.
bool below_zero(const numeric::Decimal& d) { return d.negative && !numeric::is_zero(d); }

InvoiceAmount or_zero(const std::optional<InvoiceAmount>& a) { return a.value_or(InvoiceAmount{}); }

// BR-CO-11, BR-CO-12: an absent total passes only an empty list.
void compare_list_total(const std::vector<invoice::DocumentAllowanceCharge>& list,
                        const std::optional<InvoiceAmount>& total, Path path, Findings& f) {
    // An empty list sums to zero, so a stated total of 0.00 beside an empty list passes and 5.00
    // does not.
    const numeric::Decimal sum =
        arith::exact_sum(list | std::views::transform(&invoice::DocumentAllowanceCharge::amount));
    if (total) {
        if (sum != arith::to_decimal(*total)) f.arithmetic(std::move(path), sum, *total);
    } else if (!list.empty()) {
        // Reached even when the sum is zero: one allowance of 0.00 without a stated total is a
        // finding.
        f.arithmetic(std::move(path), sum, "absent");
    }
}

// BR-CO-13, BR-CO-15, BR-CO-16: a + b - c against the stated total.
void compare_computed(InvoiceAmount plus1, InvoiceAmount plus2, InvoiceAmount minus, InvoiceAmount stated, Path path,
                      Findings& f) {
    const auto computed = arith::exact_sub(arith::exact_sum({plus1, plus2}), arith::to_decimal(minus));
    if (!computed) {  // beyond reach for 64-bit amounts; reported rather than assumed
        f.arithmetic_failure(std::move(path), computed.error());
        // Has to leave here, since a failed result holds no value for the comparison below to
        // read.
        return;
    }
    if (*computed != arith::to_decimal(stated)) f.arithmetic(std::move(path), *computed, stated);
}

}  // namespace

void br_01(const Invoice& inv, Findings& f) {
    if (absent_or_empty(inv.specification_id)) f.push(at(24));
}
void br_02(const Invoice& inv, Findings& f) {
    if (absent_or_empty(inv.number)) f.push(at(1));
}
void br_03(const Invoice& inv, Findings& f) {
    if (!inv.issue_date) f.push(at(2));
}
void br_04(const Invoice& inv, Findings& f) {
    if (absent_or_blank(inv.type_code)) f.push(at(3));
}
void br_05(const Invoice& inv, Findings& f) {
    if (absent_or_blank(inv.currency)) f.push(at(5));
}
void br_06(const Invoice& inv, Findings& f) {
    if (absent_or_empty(inv.seller.name)) f.push(at(Group::BG_4, 27));
}
void br_07(const Invoice& inv, Findings& f) {
    if (absent_or_empty(inv.buyer.name)) f.push(at(Group::BG_7, 44));
}
// The country is tested for blanks, while the seller and buyer names are tested for emptiness
// alone.
void br_09(const Invoice& inv, Findings& f) {
    if (absent_or_blank(inv.seller.address.country)) f.push(at(Group::BG_4, 40));
}
void br_11(const Invoice& inv, Findings& f) {
    if (absent_or_blank(inv.buyer.address.country)) f.push(at(Group::BG_7, 55));
}
void br_16(const Invoice& inv, Findings& f) {
    if (inv.lines.empty()) f.push(Path{.group = Group::BG_25});
}
void br_co_18(const Invoice& inv, Findings& f) {
    if (inv.vat_breakdown.empty()) f.push(Path{.group = Group::BG_23});
}
// Needs both dates; a period with one open end passes, and so does one that starts and ends on the
// same day.
void br_29(const Invoice& inv, Findings& f) {
    const auto& p = inv.invoicing_period;
    if (p && p->start && p->end && *p->end < *p->start) f.push(at(74));
}
// Takes the case BR-29 ignores, a period with neither date, so the two never report the same
// period.
void br_co_19(const Invoice& inv, Findings& f) {
    const auto& p = inv.invoicing_period;
    if (p && !p->start && !p->end) f.push(at(73));
}
// Credit notes are exempt, as is an amount due of zero or less. A due date or any non-empty terms
// text is enough. The finding is placed on BT-9 and carries the hint naming both ways out.
void br_co_25(const Invoice& inv, Findings& f) {
    if (inv.kind == invoice::DocumentKind::Invoice && inv.totals.due.minor_units > 0 && !inv.due_date &&
        absent_or_empty(inv.payment_terms)) {
        f.push(at(9), std::nullopt, std::string(br_co_25_hint));
    }
}
void en_currency_01(const Invoice& inv, Findings& f) {
    // The test for a value must come first; it guards the dereference after it.
    if (inv.currency && *inv.currency == "XXX") f.push(at(5));
}

// Like the other per-line checks, reports each failing line with its index and goes on, so one run
// lists them all.
void br_21(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (text::is_blank(inv.lines[i].id)) f.push(at(Group::BG_25, i, 126));
}
void br_23(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (text::is_blank(inv.lines[i].unit_code)) f.push(at(Group::BG_25, i, 130));
}
void br_25(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (absent_or_empty(inv.lines[i].item.name)) f.push(at(Group::BG_25, i, 153));
}
void br_27(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (below_zero(inv.lines[i].price.net_price.value)) f.push(at(Group::BG_25, i, 146));
}
void br_28(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        // The gross price is optional, and a line without one passes.
        const auto& gross = inv.lines[i].price.gross_price;
        if (gross && below_zero(gross->value)) f.push(at(Group::BG_25, i, 148));
    }
}
void br_30(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& p = inv.lines[i].period;
        if (p && p->start && p->end && *p->end < *p->start) f.push(at(Group::BG_25, i, 135));
    }
}
void br_co_04(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (text::is_blank(inv.lines[i].vat.category)) f.push(at(Group::BG_25, i, 151));
}
void br_47(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i)
        if (text::is_blank(inv.vat_breakdown[i].category)) f.push(at(Group::BG_23, i, 118));
}
// A rate of 0 is a present rate. Without a rate only the exact code "O" is excused, so a group
// with "o" or a blank code is reported here as well as by the checks on its code.
void br_48(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        const auto& g = inv.vat_breakdown[i];
        if (!g.rate && g.category != "O") f.push(at(Group::BG_23, i, 119));
    }
}

void br_cl_01(const Invoice& inv, Findings& f) {
    if (!present_not_blank(inv.type_code)) return;  // BR-04 reports it
    // The kind of document picks the list, so a code that is found solely in the other kind's list
    // is reported.
    const auto& list = inv.kind == invoice::DocumentKind::Invoice ? codes::guard::INVOICE_TYPE
                                                                   : codes::guard::CREDIT_NOTE_TYPE;
    if (!codes::contains(list.codes, *inv.type_code)) f.push(at(3));
}
void br_cl_04(const Invoice& inv, Findings& f) {
    if (present_not_blank(inv.currency) && !codes::contains(codes::guard::CURRENCY.codes, *inv.currency))
        f.push(at(5));
}
// Blank codes are left to BR-47, which uses the same blank test; each group thus gets at most one
// of the two findings.
void br_cl_17(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        const auto& code = inv.vat_breakdown[i].category;
        if (!text::is_blank(code) && !codes::contains(codes::guard::VAT_CATEGORY.codes, code))
            f.push(at(Group::BG_23, i, 118));
    }
}
void br_cl_18(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& code = inv.lines[i].vat.category;
        if (!text::is_blank(code) && !codes::contains(codes::guard::VAT_CATEGORY.codes, code))
            f.push(at(Group::BG_25, i, 151));
    }
}
// Also hands over advice on the rejected code; blank codes belong to BR-23.
void br_cl_23(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.lines.size(); ++i) {
        const auto& code = inv.lines[i].unit_code;
        if (!text::is_blank(code) && !codes::contains(codes::guard::UNIT.codes, code))
            f.push(at(Group::BG_25, i, 130), std::nullopt, codes::guard::advice(codes::guard::UNIT, code));
    }
}

void br_co_10(const Invoice& inv, Findings& f) {
    const numeric::Decimal sum = arith::exact_sum(inv.lines | std::views::transform(&invoice::InvoiceLine::net_amount));
    if (sum != arith::to_decimal(inv.totals.line_total))
        f.arithmetic(at(Group::BG_22, 106), sum, inv.totals.line_total);
}
void br_co_11(const Invoice& inv, Findings& f) {
    compare_list_total(inv.allowances, inv.totals.allowance_total, at(Group::BG_22, 107), f);
}
void br_co_12(const Invoice& inv, Findings& f) {
    compare_list_total(inv.charges, inv.totals.charge_total, at(Group::BG_22, 108), f);
}
// Starts from the stated line total, not from the lines. If the lines sum to 100.00 but 90.00 is
// stated in both totals, BR-CO-10 reports it and this check passes.
void br_co_13(const Invoice& inv, Findings& f) {
    const auto& t = inv.totals;
    compare_computed(t.line_total, or_zero(t.charge_total), or_zero(t.allowance_total), t.taxable_total,
                     at(Group::BG_22, 109), f);
}
void br_co_14(const Invoice& inv, Findings& f) {
    const numeric::Decimal sum =
        arith::exact_sum(inv.vat_breakdown | std::views::transform(&invoice::VatBreakdown::tax_amount));
    // Milder than the list totals: an absent VAT total passes whenever the taxes sum to zero, even
    // if there are groups.
    const auto& total = inv.totals.vat_total;
    if (total) {
        if (sum != arith::to_decimal(*total)) f.arithmetic(at(Group::BG_22, 110), sum, *total);
    } else if (!numeric::is_zero(sum)) {
        f.arithmetic(at(Group::BG_22, 110), sum, "absent");
    }
}
// Nothing is subtracted here, so the third argument is a zero amount.
void br_co_15(const Invoice& inv, Findings& f) {
    const auto& t = inv.totals;
    compare_computed(t.taxable_total, or_zero(t.vat_total), InvoiceAmount{}, t.gross_total, at(Group::BG_22, 112), f);
}
void br_co_16(const Invoice& inv, Findings& f) {
    const auto& t = inv.totals;
    // The order of arguments matters: rounding is added, the paid amount subtracted.
    compare_computed(t.gross_total, or_zero(t.rounding), or_zero(t.paid), t.due, at(Group::BG_22, 115), f);
}
void br_co_17(const Invoice& inv, Findings& f) {
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        const auto& g = inv.vat_breakdown[i];
        // A missing rate is treated as zero and leads to the branch that expects no tax.
        const numeric::Decimal rate = g.rate ? g.rate->value : numeric::Decimal{};
        const numeric::Decimal tax = arith::to_decimal(g.tax_amount);
        // The rounded rate picks the branch. XPath rounding goes to whole numbers, so 0.4 % counts
        // as no rate and its tax is held against zero.
        if (!numeric::is_zero(arith::xpath_round(rate))) {
            const auto derived = arith::derived_vat(arith::to_decimal(g.taxable_amount), rate);
            if (!derived) {
                f.arithmetic_failure(at(Group::BG_23, i, 117), derived.error());
            } else if (!arith::within_vat_tolerance(numeric::abs(tax), *derived)) {
                // The comparison dropped the sign of the tax, but the finding shows the amount as
                // stated.
                f.arithmetic(at(Group::BG_23, i, 117), *derived, g.tax_amount);
            }
        } else if (!numeric::is_zero(arith::xpath_round(tax))) {
            // The tax is rounded too: 0.40 at rate zero passes, 1.00 is reported.
            f.arithmetic(at(Group::BG_23, i, 117), "0", g.tax_amount);
        }
    }
}

// Gives one finding however many extensions there are. An entry in sub_invoice_lines counts here
// even if its own list is empty.
void en_ext_01(const Invoice& inv, Findings& f) {
    const auto& e = inv.extensions;
    if (!e.advance_payments.empty() || !e.sub_invoice_lines.empty() || !e.third_party_payments.empty())
        f.push(at(113));
}
void en_ext_02(const Invoice& inv, Findings& f) {
    const std::size_t lines = inv.lines.size();
    for (const auto& [index, sub_lines] : inv.extensions.sub_invoice_lines) {
        // With two lines the valid positions are 0 and 1, so 2 is reported as not below 2. With no
        // lines, each non-empty group is reported.
        if (!sub_lines.empty() && index >= lines)
            f.arithmetic(Path{.group = Group::BG_25}, "an index below " + std::to_string(lines), index);
    }
}

}  // namespace belvarn::validation::rules::en16931_checks
