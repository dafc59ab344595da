/*
 * Converts an invoice line into a sub line and answers two questions about the extension groups:
 * which are present, and which sub lines belong to a given invoice line.
 */
#include "core/extensions/extensions.hpp"

#include <algorithm>

namespace belvarn::extensions {

SubInvoiceLine SubInvoiceLine::from(invoice::InvoiceLine line) {
    std::optional<Code> unit_code;
    // Moved out before the result is built; an empty code leaves the optional unset, though the
    // quantity itself is still present.
    if (!line.unit_code.empty()) unit_code = std::move(line.unit_code);
    return SubInvoiceLine{
        .id = std::move(line.id),
        .note = std::move(line.note),
        .object_identifier = std::move(line.object_identifier),
        .quantity = SubLineQuantity{.value = line.quantity, .unit_code = std::move(unit_code)},
        .net_amount = line.net_amount,
        .order_line_reference = std::move(line.order_line_reference),
        .accounting_reference = std::move(line.accounting_reference),
        .period = std::move(line.period),
        .allowances = std::move(line.allowances),
        .charges = std::move(line.charges),
        .item = std::move(line.item),
        .vat = std::move(line.vat),
        .price = std::move(line.price),
        .children = {},
    };
}

std::vector<std::string_view> populated(const Extensions& e) {
    std::vector<std::string_view> groups;
    if (!e.advance_payments.empty()) groups.emplace_back("BG-X-45");
    if (!e.sub_invoice_lines.empty()) groups.emplace_back("BG-DEX-01");
    if (!e.third_party_payments.empty()) groups.emplace_back("BG-DEX-09");
    return groups;
}

std::span<const SubInvoiceLine> sub_lines(const Extensions& e, std::size_t line_index) {
    // A linear search, as the pairs are not sorted by index. If an index occurs twice, the later
    // pair is ignored.
    const auto found = std::ranges::find(e.sub_invoice_lines, line_index, &SubLines::first);
    if (found == e.sub_invoice_lines.end()) return {};
    // The span points into the extensions passed in and is valid only while they live unchanged.
    return found->second;
}

}  // namespace belvarn::extensions
