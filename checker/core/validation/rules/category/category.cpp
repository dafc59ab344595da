/*
 * Judges an invoice against one VAT category family at a time and adds what it finds to the
 * caller's sink, leaving the invoice unchanged. The family checkers pick out elements through
 * belongs and take their expectations from the Family record and from two switches over the
 * category, identifiers_suffice and requires_reason. One ordering of rates, rate_less, serves for
 * sorting, removing duplicates and looking up sums, so these steps agree on which rates are equal.
 * No state survives a call, so the checks can run in any order. The functions in checks need no
 * Family and cover B and O.
 */
#include "core/validation/rules/category/category.hpp"

#include "core/invoice/invoice.hpp"
#include "core/validation/rules/arith/arith.hpp"

#include <algorithm>
#include <ranges>
#include <span>
#include <string>

namespace belvarn::validation::rules::category {

namespace {

using bt::BtId;
using bt::Group;
using bt::Path;
using codes::VatCategory;
using invoice::DocumentAllowanceCharge;
using invoice::Invoice;
using invoice::InvoiceAmount;
using numeric::Decimal;
using numeric::Percentage;

Path at(Group group, std::uint16_t term) { return Path{.group = group, .term = BtId{term}}; }
Path at(Group group, std::size_t index, std::uint16_t term) {
    return Path{.group = group, .index = index, .term = BtId{term}};
}

// The code text is mapped to the enum first; an element whose code maps to another category takes
// no part in the family's checks.
bool belongs(std::string_view code, VatCategory c) { return codes::from_code(code) == c; }

// Rates compare by value; an absent rate sorts first.
bool rate_less(const std::optional<Percentage>& a, const std::optional<Percentage>& b) {
    // Two absent rates are not less than each other, so they count as equal, as a strict weak
    // ordering needs for the sorts below.
    if (!a || !b) return !a && b;
    return a->value < b->value;
}
bool rate_equal(const std::optional<Percentage>& a, const std::optional<Percentage>& b) {
    // Built on rate_less so that equality can never disagree with the sort order; 19 and 19.00
    // fall together.
    return !rate_less(a, b) && !rate_less(b, a);
}

struct Scoped {
    Group group;
    std::uint16_t rate_term;
};
Scoped scoped(Scope s) {
    switch (s) {
    case Scope::Lines: return {Group::BG_25, 152};
    case Scope::DocumentAllowances: return {Group::BG_20, 96};
    case Scope::DocumentCharges: return {Group::BG_21, 103};
    }
    // The switch has no default. A new Scope needs a case here and in each_vat, since running past
    // the cases is undefined behaviour.
    std::unreachable();
}

// Calls fn(position, vat) for the scope's elements in list order.
template <class Fn>
void each_vat(const Invoice& inv, Scope s, Fn&& fn) {
    switch (s) {
    case Scope::Lines:
        for (std::size_t i = 0; i < inv.lines.size(); ++i) fn(i, inv.lines[i].vat);
        return;
    case Scope::DocumentAllowances:
        for (std::size_t i = 0; i < inv.allowances.size(); ++i) fn(i, inv.allowances[i].vat);
        return;
    case Scope::DocumentCharges:
        for (std::size_t i = 0; i < inv.charges.size(); ++i) fn(i, inv.charges[i].vat);
        return;
    }
    std::unreachable();
}

bool present(const std::optional<std::string>& s) { return s.has_value(); }

bool identifiers_suffice(const Invoice& inv, VatCategory c) {
    const bool bt31 = present(inv.seller.vat_identifier);
    const bool bt32 = present(inv.seller.tax_registration);
    // The representative is optional, so its presence is tested before its identifier is read.
    const bool bt63 = inv.tax_representative && present(inv.tax_representative->vat_identifier);
    const bool bt48 = present(inv.buyer.vat_identifier);
    const bool bt47 = inv.buyer.legal_registration.has_value();
    // Decides per category which identifiers must be there. With only BT-32 present, S passes but
    // G fails, because G accepts just BT-31 or BT-63.
    switch (c) {
    case VatCategory::S:
    case VatCategory::Z:
    case VatCategory::E:
    case VatCategory::L:
    case VatCategory::M: return bt31 || bt32 || bt63;
    // Both sides are needed: one identifier of the seller or its representative, and one of the
    // buyer.
    case VatCategory::AE: return (bt31 || bt32 || bt63) && (bt48 || bt47);
    case VatCategory::K: return (bt31 || bt63) && bt48;
    case VatCategory::G: return bt31 || bt63;
    // The reverse of the other policies: it is the presence of an identifier that fails here.
    case VatCategory::O: return !bt31 && !bt63 && !bt48;
    case VatCategory::B: return true;  // no family: split payment has rules of its own
    }
    std::unreachable();
}

// True means that a breakdown group must carry a reason, false that it must not; there is no
// neutral answer.
bool requires_reason(VatCategory c) {
    switch (c) {
    case VatCategory::E:
    case VatCategory::AE:
    case VatCategory::K:
    case VatCategory::G:
    case VatCategory::O: return true;
    case VatCategory::S:
    case VatCategory::Z:
    case VatCategory::L:
    case VatCategory::M:
    case VatCategory::B: return false;
    }
    std::unreachable();
}

bool rate_obeys(const std::optional<Percentage>& rate, RateRule rule) {
    switch (rule) {
    // The presence test comes first, so a missing rate fails this rule and the next two without
    // being dereferenced.
    case RateRule::Positive: return rate && rate->value > Decimal{};
    case RateRule::Zero: return rate && numeric::is_zero(rate->value);
    case RateRule::NonNegative: return rate && rate->value >= Decimal{};
    case RateRule::Absent: return !rate;
    }
    std::unreachable();
}

// One amount of the content for the taxable amount of the group of its rate.
struct Part {
    // Left empty for single-group families, which puts all their parts into one run.
    std::optional<Percentage> rate;
    InvoiceAmount amount;
    bool allowance = false;  // subtracted
};

// The expected taxable amount of every distinct rate, in rate order.
struct Bucket {
    // Serves as the search key, so the buckets must stay sorted by it.
    std::optional<Percentage> rate;
    Decimal expected;
};

}  // namespace

std::vector<std::optional<Percentage>> used_in_content(const Invoice& inv, VatCategory c) {
    std::vector<std::optional<Percentage>> rates;
    const auto take = [&](const invoice::LineVat& vat) {
        if (belongs(vat.category, c)) rates.push_back(vat.rate);
    };
    for (const auto& l : inv.lines) take(l.vat);
    for (const auto& a : inv.allowances) take(a.vat);
    for (const auto& ch : inv.charges) take(ch.vat);
    // std::ranges::unique removes only neighbours, so equal rates must be brought together first:
    // 19, 7, 19.00 becomes 7, 19, 19.00 and then 7, 19.
    std::ranges::stable_sort(rates, rate_less);
    const auto dup = std::ranges::unique(rates, rate_equal);
    rates.erase(dup.begin(), dup.end());
    return rates;
}

void check_groups(const Invoice& inv, const Family& family, Findings& sink) {
    if (used_in_content(inv, family.category).empty()) return;  // groups alone never report
    // Counts groups by category alone; their rates play no part.
    const auto n = static_cast<std::size_t>(std::ranges::count_if(
        inv.vat_breakdown, [&](const invoice::VatBreakdown& g) { return belongs(g.category, family.category); }));
    if (family.single_group) {
        if (n != 1) sink.arithmetic(Path{.group = Group::BG_23}, "exactly one group", n);
    } else if (n == 0) {
        sink.arithmetic(Path{.group = Group::BG_23}, "at least one group", n);
    }
}

void check_identifiers(const Invoice& inv, const Family& family, Scope scope, Findings& sink) {
    bool used = false;
    // Gathers one flag over the whole list instead of reporting inside the callback, which would
    // repeat the same finding for each element.
    each_vat(inv, scope, [&](std::size_t, const invoice::LineVat& vat) {
        used = used || belongs(vat.category, family.category);
    });
    // the policy is evaluated once, however many elements use the category
    if (used && !identifiers_suffice(inv, family.category)) sink.push(at(Group::BG_4, 31));
}

void check_rate(const Invoice& inv, const Family& family, Scope scope, Findings& sink) {
    const Scoped s = scoped(scope);
    each_vat(inv, scope, [&](std::size_t i, const invoice::LineVat& vat) {
        // Each offending element gets its own finding at its position, unlike the identifier
        // check.
        if (belongs(vat.category, family.category) && !rate_obeys(vat.rate, family.rate))
            sink.push(at(s.group, i, s.rate_term));
    });
}

void check_taxable_amount(const Invoice& inv, const Family& family, Findings& sink) {
    // One pass over the content, sorted by rate and summed per distinct rate, so
    // that many groups cost a lookup each and never a rescan.
    std::vector<Part> parts;
    // Copies rate, amount and sign into one list, so that lines, charges and allowances can be
    // sorted together.
    const auto take = [&](const invoice::LineVat& vat, InvoiceAmount amount, bool allowance) {
        if (!belongs(vat.category, family.category)) return;
        // a single-group family counts every element whatever its rate
        parts.push_back(Part{family.single_group ? std::nullopt : vat.rate, amount, allowance});
    };
    for (const auto& l : inv.lines) take(l.vat, l.net_amount, false);
    for (const auto& ch : inv.charges) take(ch.vat, ch.amount, false);
    for (const auto& a : inv.allowances) take(a.vat, a.amount, true);
    std::ranges::stable_sort(parts, rate_less, &Part::rate);

    std::vector<Bucket> buckets;
    // Runs parallel to buckets: entry i tells whether the expectation in bucket i could be
    // computed, so both must grow in the same step.
    std::vector<std::optional<arith::ArithmeticFailure>> failures;
    for (auto it = parts.begin(); it != parts.end();) {
        // The parts are sorted, so the first different rate ends the run. The run holds at least
        // the part at it, which guarantees progress.
        const auto end =
            std::find_if(it, parts.end(), [&](const Part& p) { return !rate_equal(p.rate, it->rate); });
        const std::span<const Part> run(it, end);
        const auto amounts = [&](bool allowance) {
            return run | std::views::filter([allowance](const Part& p) { return p.allowance == allowance; }) |
                   std::views::transform(&Part::amount);
        };
        const Decimal a = arith::exact_sum(amounts(false));
        const Decimal b = arith::exact_sum(amounts(true));
        // Lines and charges minus allowances: 100.00 + 10.00 - 5.00 gives 105.00.
        const auto expected = arith::exact_sub(a, b);
        // The default Decimal only fills the slot after a failure; the loop below looks at
        // failures before it uses the value.
        buckets.push_back(Bucket{it->rate, expected ? *expected : Decimal{}});
        failures.push_back(expected ? std::nullopt : std::optional(expected.error()));
        it = end;
    }

    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        const auto& g = inv.vat_breakdown[i];
        if (!belongs(g.category, family.category)) continue;
        // Must be formed exactly as the key of the parts was, otherwise a single-group family
        // would never find its bucket.
        const std::optional<Percentage> key = family.single_group ? std::nullopt : g.rate;
        const auto found = std::ranges::lower_bound(buckets, key, rate_less, &Bucket::rate);
        // lower_bound gives the first bucket not below the key, which may be a higher rate:
        // looking for 10 among 7 and 19 lands on 19.
        const bool hit = found != buckets.end() && rate_equal(found->rate, key);
        // A group whose rate nothing in the content uses is expected to be 0.00, so it is still
        // compared and not skipped.
        const Decimal expected = hit ? found->expected : arith::exact_sum({});
        if (hit) {
            const auto& failure = failures[static_cast<std::size_t>(found - buckets.begin())];
            if (failure) {  // beyond reach for 64-bit amounts; reported rather than assumed
                sink.arithmetic_failure(at(Group::BG_23, i, 116), *failure);
                continue;
            }
        }
        // A difference below 1.00 passes: against 105.00, a stated 105.99 is accepted and 106.00
        // is reported.
        if (!arith::within_vat_tolerance(arith::to_decimal(g.taxable_amount), expected))
            sink.arithmetic(at(Group::BG_23, i, 116), expected, g.taxable_amount);
    }
}

void check_tax_amount(const Invoice& inv, const Family& family, Findings& sink) {
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        const auto& g = inv.vat_breakdown[i];
        if (!belongs(g.category, family.category)) continue;
        if (family.derived_tax) {
            // A group without a rate is computed at zero, so its derived tax is zero.
            const Decimal rate = g.rate ? g.rate->value : Decimal{};
            const auto derived = arith::derived_vat(arith::to_decimal(g.taxable_amount), rate);
            if (!derived) {
                sink.arithmetic_failure(at(Group::BG_23, i, 117), derived.error());
            } else if (!arith::within_vat_tolerance(numeric::abs(arith::to_decimal(g.tax_amount)), *derived)) {
                sink.arithmetic(at(Group::BG_23, i, 117), *derived, g.tax_amount);
            }
        } else if (g.tax_amount.minor_units != 0) {
            sink.arithmetic(at(Group::BG_23, i, 117), "0.00", g.tax_amount);
        }
    }
}

void check_exemption_reason(const Invoice& inv, const Family& family, Findings& sink) {
    const bool required = requires_reason(family.category);
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i) {
        const auto& g = inv.vat_breakdown[i];
        if (!belongs(g.category, family.category)) continue;
        // Either the text or the code is enough, and the finding points at BT-120 in both cases.
        const bool has_reason = g.exemption_reason.has_value() || g.exemption_reason_code.has_value();
        if (has_reason != required) sink.push(at(Group::BG_23, i, 120));
    }
}

namespace checks {

namespace {
// Looks at the breakdown only, so lines in O without an O group do not trigger the rules built on
// it.
bool has_o_group(const Invoice& inv) {
    return std::ranges::any_of(inv.vat_breakdown, [](const invoice::VatBreakdown& g) { return g.category == "O"; });
}
void report_not_o(const std::vector<DocumentAllowanceCharge>& list, Group group, std::uint16_t term, Findings& f) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].vat.category != "O") f.push(at(group, i, term));
}
}  // namespace

void br_b_01(const Invoice& inv, Findings& f) {
    if (used_in_content(inv, VatCategory::B).empty()) return;
    // An absent country does not count as Italian.
    const auto italian = [](const std::optional<std::string>& country) { return country && *country == "IT"; };
    if (!italian(inv.seller.address.country) || !italian(inv.buyer.address.country)) f.push(Path{.term = BtId{3}});
}
void br_b_02(const Invoice& inv, Findings& f) {
    const auto used = invoice::categories_used(inv);
    // One finding for the whole invoice, however many elements mix the two categories.
    if (std::ranges::find(used, VatCategory::B) != used.end() && std::ranges::find(used, VatCategory::S) != used.end())
        f.push(Path{.group = Group::BG_23});
}
void br_o_11(const Invoice& inv, Findings& f) {
    // A lone group cannot conflict with another. With O, S, O only the group at index 1 is
    // reported.
    if (inv.vat_breakdown.size() < 2 || !has_o_group(inv)) return;
    for (std::size_t i = 0; i < inv.vat_breakdown.size(); ++i)
        if (inv.vat_breakdown[i].category != "O") f.push(at(Group::BG_23, i, 118));
}
void br_o_12(const Invoice& inv, Findings& f) {
    if (!has_o_group(inv)) return;
    // Covers lines only; br_o_13 and br_o_14 take allowances and charges.
    for (std::size_t i = 0; i < inv.lines.size(); ++i)
        if (inv.lines[i].vat.category != "O") f.push(at(Group::BG_25, i, 151));
}
void br_o_13(const Invoice& inv, Findings& f) {
    if (has_o_group(inv)) report_not_o(inv.allowances, Group::BG_20, 95, f);
}
void br_o_14(const Invoice& inv, Findings& f) {
    if (has_o_group(inv)) report_not_o(inv.charges, Group::BG_21, 102, f);
}

}  // namespace checks

}  // namespace belvarn::validation::rules::category
