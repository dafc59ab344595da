// Invoice and credit note lines and the sub invoice lines nested in them: one body for
// both, items, prices and line allowances and charges.

#include "formats/record/record.hpp"
#include "formats/ubl/leaves.hpp"
#include "formats/ubl/write/write.hpp"
#include "formats/xml/term.hpp"

#include <string>

namespace belvarn_formats::ubl::write {
namespace {

using namespace belvarn::invoice;
using belvarn::extensions::SubInvoiceLine;
using report::Entry;
using report::Kind;

// What a line and a sub line have in common, as both fill it.
struct LineTerms {
    const Quantity* quantity;  // absent on a sub line without one
    // Two levels of absence: the pointer is null when there is no quantity at all, the optional is
    // empty when there is a quantity without a unit. It is read just after the check on quantity,
    // so both pointers have to be set or null together.
    const std::optional<Code>* unit_code;
    // The references point into the line being written, so a LineTerms must not outlive it; both
    // callers build one as a temporary for a single call.
    const std::string& id;
    const std::vector<LineAllowanceCharge>& allowances;
    const std::vector<LineAllowanceCharge>& charges;
    const Item& item;
    const std::optional<std::string>& note;
    const InvoiceAmount& net_amount;
    const std::optional<std::string>& accounting_reference;
    const std::optional<Period>& period;
    const std::optional<DocumentReference>& order_line_reference;
    const std::optional<Identifier>& object_identifier;
    // Null on a sub line without VAT; item() then leaves out cac:ClassifiedTaxCategory.
    const LineVat* vat;
    // Null leaves out cac:Price and also skips the check for a missing discount.
    const PriceDetails* price;
};

// The order of the statements is the order of the elements in the output, so moving one changes
// the document. The path and period_group arguments never reach the XML; they just build the terms
// named in report entries.
void line_terms(Xml& x, const LineTerms& l, std::string_view quantity_element, std::string_view path,
                std::string_view period_group, std::string_view currency) {
    x.leaf("cbc:ID", l.id);
    if (l.note) x.leaf("cbc:Note", *l.note);
    if (l.quantity) {
        const std::string q = to_string(*l.quantity);
        const auto& code = *l.unit_code;
        // A missing and an empty unit code are treated alike: the quantity is written without the
        // attribute, so 2 with C62 has unitCode="C62" and 2 with an empty code is a plain 2.
        if (code && !code->empty()) x.leaf(quantity_element, {{"unitCode", *code}}, q);
        else x.leaf(quantity_element, q);
    }
    amount(x, "cbc:LineExtensionAmount", l.net_amount, currency);
    if (l.accounting_reference) x.leaf("cbc:AccountingCost", *l.accounting_reference);
    if (const auto& p = l.period) {
        // One date is enough for the group, and period() then writes just that one.
        if (p->start || p->end) {
            period(x, "cac:InvoicePeriod", *p, std::nullopt);
        } else {
            // A period without dates would leave nothing in the XML, so the entry is the sole
            // trace of it. The term is path plus period_group, which tells a line from a sub line.
            x.entries.push_back(Entry::make(Kind::dropped, "cac:InvoicePeriod",
                                            "present with neither a start nor an end date, which this element "
                                            "cannot express (BR-CO-19 / BR-CO-20 report it on the model)")
                                    .with_term(std::string(path) + "/" + std::string(period_group)));
        }
    }
    if (l.order_line_reference) {
        x.group("cac:OrderLineReference", [&](Xml& r) { r.leaf("cbc:LineID", *l.order_line_reference); });
    }
    if (l.object_identifier) object_reference(x, "cac:DocumentReference", *l.object_identifier);
    // Allowances come before charges; the flag becomes false or true in the shared
    // cac:AllowanceCharge form.
    for (const auto& a : l.allowances) line_allowance(x, false, a, currency);
    for (const auto& c : l.charges) line_allowance(x, true, c, currency);
    item(x, l.item, l.vat);
    if (l.price) {
        // Four cases: with a discount stated, with or without a gross price, nothing is reported;
        // with neither, price() writes no allowance; with a gross price alone, the zero it fills
        // in is reported here. The check sits here because price() does not know the path. The
        // value in the entry has to match the one price() writes.
        if (!l.price->price_discount && l.price->gross_price) {
            x.entries.push_back(Entry::make(Kind::derived, "cac:Price/cac:AllowanceCharge/cbc:Amount",
                                            "absent while BT-148 is present, and UBL requires the element: written "
                                            "as 0.00, so it reads back as a stated zero discount")
                                    .with_term(std::string(path) + "/BT-147")
                                    .with_value("0.00"));
        }
        price(x, *l.price, currency);
    }
}

constexpr std::string_view written_empty = "absent, and UBL requires the element: written empty";

// Writes one name and value pair. The index k serves just to point the entries at the right
// attribute of the item.
void attribute(Xml& x, const ItemAttribute& a, std::size_t k) {
    const auto derived = [&](std::string_view element, std::string_view id) {
        x.entries.push_back(
            Entry::make(Kind::derived, "cac:Item/cac:AdditionalItemProperty/" + std::string(element), written_empty)
                .with_term(xml::indexed("BG-32", k) + "/" + std::string(id)));
    };
    // Tests for absence, not for emptiness: a name that is present but empty is written the same
    // way without an entry.
    if (!a.name) derived("cbc:Name", "BT-160");
    if (!a.value) derived("cbc:Value", "BT-161");
    x.group("cac:AdditionalItemProperty", [&](Xml& t) {
        // Both leaves are written in every case, since value_or turns an absent term into an empty
        // string.
        t.leaf("cbc:Name", a.name.value_or(std::string{}));
        t.leaf("cbc:Value", a.value.value_or(std::string{}));
    });
}

}  // namespace

void line(Xml& x, const InvoiceLine& l, std::string_view path, std::string_view currency, DocumentKind kind,
          std::span<const SubInvoiceLine> sub_lines) {
    const bool credit_note = kind == DocumentKind::CreditNote;
    // LineTerms points at an optional, so the unit code is put into one here. It must stay outside
    // the lambda's call expression and live until line_terms has read it.
    const std::optional<Code> unit_code = l.unit_code;
    x.group(credit_note ? "cac:CreditNoteLine" : "cac:InvoiceLine", [&](Xml& t) {
        line_terms(t,
                   LineTerms{.quantity = &l.quantity,
                             .unit_code = &unit_code,
                             .id = l.id,
                             .allowances = l.allowances,
                             .charges = l.charges,
                             .item = l.item,
                             .note = l.note,
                             .net_amount = l.net_amount,
                             .accounting_reference = l.accounting_reference,
                             .period = l.period,
                             .order_line_reference = l.order_line_reference,
                             .object_identifier = l.object_identifier,
                             .vat = &l.vat,
                             .price = &l.price},
                   credit_note ? "cbc:CreditedQuantity" : "cbc:InvoicedQuantity", path, "BG-26", currency);
        // Leaves the lambda, not the function's work undone: the group around it is still closed.
        if (sub_lines.empty()) return;
        // One entry covers the whole set, however many sub lines there are, and none of their
        // content is written.
        if (credit_note) {
            t.entries.push_back(Entry::make(Kind::dropped, "cac:CreditNoteLine/cac:SubCreditNoteLine",
                                            "a UBL credit note has no binding for sub invoice lines: the schema "
                                            "nests cac:SubCreditNoteLine, and neither CEN nor KoSIT binds it")
                                    .with_term(std::string(path) + "/BG-DEX-01"));
            return;
        }
        // Sub lines follow the price, as the last children of the line. Each gets a path extended
        // by its own index, so an entry from deep inside can be traced back.
        for (std::size_t j = 0; j < sub_lines.size(); ++j) {
            sub_line(t, sub_lines[j], std::string(path) + "/" + xml::indexed("BG-DEX-01", j), currency);
        }
    });
}

// Calls itself for the children, so the nesting of the XML follows the nesting of the model to
// whatever depth it has. The quantity element is fixed to the invoice name because line() returns
// before this call for a credit note.
void sub_line(Xml& x, const SubInvoiceLine& s, std::string_view path, std::string_view currency) {
    x.group("cac:SubInvoiceLine", [&](Xml& t) {
        // Optional parts are passed as null pointers when absent, quantity and unit code together.
        line_terms(t,
                   LineTerms{.quantity = s.quantity ? &s.quantity->value : nullptr,
                             .unit_code = s.quantity ? &s.quantity->unit_code : nullptr,
                             .id = s.id,
                             .allowances = s.allowances,
                             .charges = s.charges,
                             .item = s.item,
                             .note = s.note,
                             .net_amount = s.net_amount,
                             .accounting_reference = s.accounting_reference,
                             .period = s.period,
                             .order_line_reference = s.order_line_reference,
                             .object_identifier = s.object_identifier,
                             .vat = s.vat ? &*s.vat : nullptr,
                             .price = s.price ? &*s.price : nullptr},
                   "cbc:InvoicedQuantity", path, "BG-DEX-05", currency);
        // Recursion ends at a sub line without children. The index starts again at zero on each
        // level, and the path keeps the levels apart.
        for (std::size_t k = 0; k < s.children.size(); ++k) {
            sub_line(t, s.children[k], std::string(path) + "/" + xml::indexed("BG-DEX-01", k), currency);
        }
    });
}

void item(Xml& x, const Item& i, const LineVat* vat) {
    x.group("cac:Item", [&](Xml& t) {
        record::write_leaves(t, prefixes, item_leaves, i);
        if (i.standard_identifier) {
            t.group("cac:StandardItemIdentification", [&](Xml& s) { ident(s, "cbc:ID", *i.standard_identifier); });
        }
        for (const auto& c : i.classification_identifiers) {
            t.group("cac:CommodityClassification", [&](Xml& k) {
                // Room for exactly the two attributes below; a third one needs a larger array.
                // Only the first n are passed on, so a scheme STI without a version gives n = 1
                // and a lone listID.
                std::pair<std::string_view, std::string_view> attributes[2];
                std::size_t n = 0;
                if (c.scheme) attributes[n++] = {"listID", *c.scheme};
                if (c.scheme_version) attributes[n++] = {"listVersionID", *c.scheme_version};
                k.leaf("cbc:ItemClassificationCode", std::span(attributes, n), c.content);
            });
        }
        // The tax category has to stand between the classifications and the additional properties.
        if (vat) tax_category(t, "cac:ClassifiedTaxCategory", vat->category, vat->rate);
        for (std::size_t k = 0; k < i.attributes.size(); ++k) attribute(t, i.attributes[k], k);
    });
}

void price(Xml& x, const PriceDetails& p, std::string_view currency) {
    x.group("cac:Price", [&](Xml& t) {
        t.leaf("cbc:PriceAmount", {{"currencyID", currency}}, to_string(p.net_price));
        if (p.base_quantity) {
            const std::string q = to_string(*p.base_quantity);
            // Same rule as for the line quantity: an empty unit code counts as none.
            if (p.base_quantity_code && !p.base_quantity_code->empty()) {
                t.leaf("cbc:BaseQuantity", {{"unitCode", *p.base_quantity_code}}, q);
            } else {
                t.leaf("cbc:BaseQuantity", q);
            }
        }
        // Either value opens the group, because the discount is its amount and the gross price its
        // base amount. Gross 55 and discount 5 give Amount 5 and BaseAmount 55; gross 55 alone
        // gives Amount 0.00 and BaseAmount 55.
        if (p.price_discount || p.gross_price) {
            t.group("cac:AllowanceCharge", [&](Xml& a) {
                // A price discount lowers the price, so it is an allowance and never a charge.
                a.leaf("cbc:ChargeIndicator", "false");
                a.leaf("cbc:Amount", {{"currencyID", currency}},
                       p.price_discount ? to_string(*p.price_discount) : std::string("0.00"));
                if (p.gross_price) a.leaf("cbc:BaseAmount", {{"currencyID", currency}}, to_string(*p.gross_price));
            });
        }
    });
}

// Unlike doc_allowance, it adds no tax category: the VAT of the line is already stated on its
// item.
void line_allowance(Xml& x, bool charge, const LineAllowanceCharge& a, std::string_view currency) {
    x.group("cac:AllowanceCharge", [&](Xml& t) { allowance_charge(t, charge, a, currency); });
}

}  // namespace belvarn_formats::ubl::write
