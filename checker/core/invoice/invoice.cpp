/*
 * Gathers the distinct VAT categories an invoice names and builds a note from bare text; both work
 * on plain values and keep no state.
 */
#include "core/invoice/invoice.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace belvarn::invoice {

std::vector<codes::VatCategory> categories_used(const Invoice& invoice) {
    std::vector<codes::VatCategory> used;
    const auto add = [&used](std::string_view code) {
        if (const auto category = codes::from_code(code)) used.push_back(*category);
    };
    for (const auto& line : invoice.lines) add(line.vat.category);
    for (const auto& allowance : invoice.allowances) add(allowance.vat.category);
    for (const auto& charge : invoice.charges) add(charge.vat.category);
    for (const auto& group : invoice.vat_breakdown) add(group.category);
    std::ranges::sort(used);  // the enumeration's order is the category order
    // Only equal neighbours are dropped, so the sort has to come first: S, S, Z, E keeps S, Z, E
    // once the tail is erased.
    const auto repeats = std::ranges::unique(used);
    used.erase(repeats.begin(), repeats.end());
    return used;
}

InvoiceNote InvoiceNote::make(std::string note) {
    return InvoiceNote{.subject_code = {}, .note = std::move(note)};
}

}  // namespace belvarn::invoice
