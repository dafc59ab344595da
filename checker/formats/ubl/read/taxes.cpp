// Tax categories, shared with the lines, and the tax totals with their subtotals.

#include "formats/ubl/read/read.hpp"

#include "core/text/text.hpp"

#include <utility>

namespace belvarn_formats::ubl::read {

using belvarn::invoice::Invoice;
using report::Kind;

namespace {

// String members that read_leaf fills from a child of the category. A repeated element overwrites
// the earlier value, so of two TaxExemptionReason the last one stays.
constexpr record::Leaf<TaxCategoryRead> category_leaves[] = {
    {.element = "TaxExemptionReason", .member = &TaxCategoryRead::exemption_reason},
    {.element = "TaxExemptionReasonCode", .member = &TaxCategoryRead::exemption_reason_code},
};

}  // namespace

// The rate stays unset when Percent was absent or unreadable, so a missing rate is not passed on
// as 0 percent.
belvarn::invoice::LineVat TaxCategoryRead::vat() const {
    belvarn::invoice::LineVat out{.category = code, .rate = std::nullopt};
    if (rate) out.rate = belvarn::numeric::Percentage{*rate};
    return out;
}

// The walk fills the leaves and reports children it does not know; ID, Percent and TaxScheme are
// passed over there because they are looked up by name afterwards. The caller supplies the terms,
// so the entries point at its own place in the invoice.
TaxCategoryRead Reader::tax_category(Node category, Term code_term, Term rate_term) {
    TaxCategoryRead out;
    for (const Node child : xml::kids(category)) {
        const std::string_view n = xml::name(child);
        if (record::read_leaf(category_leaves, child, out)) continue;
        if (n != "ID" && n != "Percent" && n != "TaxScheme") {
            record.not_mapped("TaxCategory", child);
        }
    }
    // Case and surrounding blanks do not count, so " vat " passes. Another scheme adds an entry
    // but does not stop the reading.
    if (const auto scheme = xml::text(xml::kid(xml::kid(category, "TaxScheme"), "ID"))) {
        if (!belvarn::text::ascii_iequals(belvarn::text::trim(*scheme), "VAT")) {
            record.entries.push_back(
                Entry::make(Kind::unmapped, "TaxCategory/TaxScheme/ID",
                            "a tax category under a scheme other than VAT; EN 16931 carries VAT only, "
                            "and the category is read as a VAT category")
                    .with_term(xml::to_string(code_term))
                    .with_value(*scheme));
        }
    }
    if (auto code = xml::child_text(category, "ID")) {
        out.code = std::move(*code);
    } else {
        // With no usable ID the entry carries the path of the category itself, and code keeps its
        // default.
        record.missing_at(xml::path_of(category), code_term, "the VAT category code");
    }
    out.rate = record::decimal(record, category, "Percent", rate_term);
    return out;
}

// Gathers the total amount with its currency in tax_totals_seen and appends the subtotals to the
// breakdown. It does not choose between totals, since that takes the currencies of all of them.
void Reader::tax_total(Invoice& invoice, Node element) {
    if (const Node tax = xml::kid(element, "TaxAmount")) {
        std::string text = xml::text(tax).value_or("");
        std::optional<InvoiceAmount> parsed;
        // An empty amount gives no malformed entry, yet it still reaches tax_totals_seen, with no
        // parsed value.
        if (!text.empty()) {
            if (auto a = InvoiceAmount::parse(text)) {
                parsed = *a;
            } else {
                record.entries.push_back(
                    Entry::make(Kind::malformed, std::string(xml::name(element)) + "/" + std::string(xml::name(tax)),
                                to_string(a.error()))
                        .with_value(text));
            }
        }
        std::optional<std::string> currency;
        if (const auto c = xml::attribute(tax, "currencyID")) currency = std::string(belvarn::text::trim(*c));
        tax_totals_seen.push_back(TaxAmountSeen{
            .amount = parsed, .path = xml::path_of(tax), .currency = std::move(currency), .text = std::move(text)});
    }

    for (const Node subtotal : xml::kids(element)) {
        if (xml::name(subtotal) != "TaxSubtotal") continue;
        // The size before the push is the index this row will get: the first subtotal is BG-23[0],
        // and a second TaxTotal goes on counting where the first ended.
        const std::string group = "BG-23[" + std::to_string(invoice.vat_breakdown.size()) + "]";
        const Term code_term{.group = group, .id = "BT-118"};
        // tax_category reports a missing ID but never runs without a TaxCategory, so that absence
        // is reported here.
        if (!xml::kid(subtotal, "TaxCategory"))
            record.missing_at(xml::path_of(subtotal), code_term, "the VAT category code");

        belvarn::invoice::VatBreakdown row;
        for (const Node child : xml::kids(subtotal)) {
            const std::string_view n = xml::name(child);
            if (n == "TaxCategory") {
                TaxCategoryRead category = tax_category(child, code_term, Term{.group = group, .id = "BT-119"});
                row.category = std::move(category.code);
                // Clears a rate left by an earlier TaxCategory of the same subtotal, so rate and
                // code come from one element.
                row.rate.reset();
                if (category.rate) row.rate = belvarn::numeric::Percentage{*category.rate};
                row.exemption_reason = std::move(category.exemption_reason);
                row.exemption_reason_code = std::move(category.exemption_reason_code);
            } else if (n != "TaxableAmount" && n != "TaxAmount") {
                record.not_mapped("TaxSubtotal", child);
            }
        }
        // An absent or unreadable amount becomes zero, so the row is still pushed and the BG-23
        // indexes stay in step with the vector.
        row.taxable_amount =
            record::required_amount(record, subtotal, "TaxableAmount", Term{.group = group, .id = "BT-116"},
                                    "the VAT category taxable amount")
                .value_or(InvoiceAmount{});
        row.tax_amount = record::required_amount(record, subtotal, "TaxAmount", Term{.group = group, .id = "BT-117"},
                                                 "the VAT category tax amount")
                             .value_or(InvoiceAmount{});
        invoice.vat_breakdown.push_back(std::move(row));
    }
}

}  // namespace belvarn_formats::ubl::read
