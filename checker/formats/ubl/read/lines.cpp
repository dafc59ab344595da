// Invoice and credit note lines: quantity, amounts, price, item, line allowances and
// charges. Sub lines are read by the same code, with a few stricter checks.

#include "formats/ubl/leaves.hpp"
#include "formats/ubl/read/read.hpp"

#include "core/text/text.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace belvarn_formats::ubl::read {
namespace {

using namespace belvarn::invoice;
using report::Kind;

// Shared by the quantity in line and the price amount in price, for a sub line whose element is
// there but holds no text.
constexpr std::string_view no_decimal = "present without a value; the UBL schema requires a decimal";

// Gives nothing both for an absent attribute and for one of blanks only, so callers need a single
// test for "no unit". " C62 " comes back as "C62" and " " as nothing. The element may be a null
// node, as when a line has no quantity at all.
std::optional<std::string> trimmed_attribute(Node element, std::string_view name) {
    const auto value = xml::attribute(element, name);
    if (!value) return std::nullopt;
    const std::string_view trimmed = belvarn::text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// Tells an element with a value from an empty or absent one; line and price then use the node
// itself to tell those last two apart.
bool has_text(Node element) { return xml::text(element).has_value(); }

using record::Leaf;

// Read before the walk by code of their own; sub lines by sub_lines.
constexpr std::array<std::string_view, 6> line_read_before{
    "CreditedQuantity", "ID", "InvoicedQuantity", "LineExtensionAmount", "SubInvoiceLine", "TaxTotal",
};
static_assert(std::ranges::is_sorted(line_read_before));  // binary_search relies on it
// The value sits one level down: the text of LineID inside OrderLineReference is what reaches the
// member.
constexpr Leaf<InvoiceLine> line_leaves[] = {
    {.element = "OrderLineReference", .member = &InvoiceLine::order_line_reference, .inner = "LineID"},
};

}  // namespace

// Reads one line and its sub lines and appends the line to the invoice. The position is taken
// before the append, so it is the zero-based index the line will have: the first line gets group
// BG-25[0]. Sub lines are kept outside the line, in the extensions, paired with that index, so
// reordering or removing lines later would break the pairing.
void Reader::invoice_line(Invoice& invoice, Node element) {
    const std::size_t position = invoice.lines.size();
    const std::string group = "BG-25[" + std::to_string(position) + "]";
    InvoiceLine read = line(element, group);
    auto subs = sub_lines(element, group);
    if (!subs.empty()) invoice.extensions.sub_invoice_lines.emplace_back(position, std::move(subs));
    invoice.lines.push_back(std::move(read));
}

// Reads an invoice line, credit note line or sub line into a fresh InvoiceLine. Required terms are
// looked up by name first, so their absence is reported even though a walk over the children would
// never meet them. The walk then takes the optional parts and reports what it does not know. A
// missing required value never stops the reading; the field keeps its default and an entry says
// so.
InvoiceLine Reader::line(Node element, std::string_view group) {
    const std::string_view own = xml::name(element);
    const bool sub = own == "SubInvoiceLine";
    const std::string path = xml::path_of(element);
    const auto term = [&](std::string_view id) { return Term{.group = group, .id = id}; };
    InvoiceLine out;

    // The root's kind is not consulted: InvoicedQuantity wins wherever both stand, and
    // CreditedQuantity is only the fallback. With 2.5 invoiced and 9 credited the line holds 2.5,
    // and the other raises no entry since line_read_before lists both names.
    Node quantity = xml::kid(element, "InvoicedQuantity");
    if (!quantity) quantity = xml::kid(element, "CreditedQuantity");

    if (auto id = xml::child_text(element, "ID")) {
        out.id = std::move(*id);
    } else {
        record.missing_at(path, term("BT-126"), "the invoice line identifier");
    }
    // Three outcomes: text is parsed as a decimal, an empty element on a sub line is refused as a
    // schema matter, and anything else counts as a missing BT-129. Text that gives no decimal
    // leaves the default quantity in place.
    if (has_text(quantity)) {
        if (const auto q = record::decimal(record, element, xml::name(quantity), term("BT-129")))
            out.quantity.value = *q;
    } else if (sub && quantity) {
        refused_on_sub_line(element, xml::name(quantity), term("BT-129"), no_decimal);
    } else {
        record.missing_at(path, term("BT-129"), "the invoiced quantity");
    }
    // Separate from the branches above, so the quantity already read from the element is kept and
    // this entry comes on top of it.
    if (sub && quantity && xml::name(quantity) == "CreditedQuantity") {
        record.entries.push_back(Entry::make(Kind::schema, path + "/CreditedQuantity",
                                             "a cac:SubInvoiceLine has cbc:InvoicedQuantity only; a credit note nests "
                                             "cac:SubCreditNoteLine")
                                     .with_term(xml::to_string(term("BT-129"))));
    }
    // The unit comes from the same element as the quantity, so a line with neither quantity
    // element gets an entry for BT-129 and another for BT-130.
    if (auto unit = trimmed_attribute(quantity, "unitCode")) {
        out.unit_code = std::move(*unit);
    } else {
        record.missing_at(path, term("BT-130"), "the invoiced quantity unit of measure code");
    }
    out.net_amount =
        record::required_amount(record, element, "LineExtensionAmount", term("BT-131"), "the invoice line net amount")
            .value_or(InvoiceAmount{});
    // Covers only a wholly absent Price; one that is there without an amount is reported by price,
    // with its own path, so BT-146 is not reported twice.
    if (!xml::kid(element, "Price")) record.missing_at(path, term("BT-146"), "the item net price");
    // An absent Item and an Item without a tax category end in the same entry, as both leave the
    // line without a VAT category.
    if (!xml::kid(xml::kid(element, "Item"), "ClassifiedTaxCategory")) {
        record.missing_at(path, term("BT-151"), "the invoiced item VAT category code");
    }
    record::read_first(element, line_first_leaves, out);

    // Names already dealt with must be skipped first, or they would fall through to the last
    // branch and be reported as not mapped. A new element read ahead of this loop therefore needs
    // a place in line_first_leaves or in the sorted line_read_before.
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (record::listed(line_first_leaves, n) || std::ranges::binary_search(line_read_before, n)) continue;
        if (record::read_leaf(line_leaves, child, out)) continue;
        if (n == "InvoicePeriod") {
            out.period = period(child);
        } else if (n == "DocumentReference") {
            const auto code = xml::child_text(child, "DocumentTypeCode");
            // A reference without a type code is not equal to "130" and so goes on to the entry
            // below. One of type 130 without an ID sets nothing and raises no entry.
            if (code == "130") {
                if (const Node id = xml::kid(child, "ID")) out.object_identifier = identifier(id);
                continue;
            }
            ++out.other_references;  // the rule that forbids them reports, where the profile runs it
            Entry e = Entry::make(Kind::unmapped, std::string(own) + "/DocumentReference/DocumentTypeCode",
                                  "a line-level document reference other than the invoiced object (BT-128, type "
                                  "code 130); not mapped")
                          .with_term(std::string(group) + "/BT-128")
                          .with_rule("PEPPOL-EN16931-R101");
            if (code) e.with_value(*code);
            record.entries.push_back(std::move(e));
        } else if (n == "AllowanceCharge") {
            // The indicator settles the target list, the group and the term ids together. The
            // index counts within its own list, so on the first line an allowance followed by a
            // charge gives BG-25[0]/BG-27[0] and BG-25[0]/BG-28[0].
            const bool charge = charge_indicator(child, std::string(own) + "/AllowanceCharge");
            auto& list = charge ? out.charges : out.allowances;
            const std::string sub_group =
                std::string(group) + (charge ? "/BG-28[" : "/BG-27[") + std::to_string(list.size()) + "]";
            const auto at = [&](std::string_view id) { return Term{.group = sub_group, .id = id}; };
            belvarn::invoice::LineAllowanceCharge read;
            // Without an amount the default stands in and the item is still appended, so its
            // reasons and base amount are not lost.
            read.amount = record::required_amount(record, child, "Amount", at(charge ? "BT-141" : "BT-136"),
                                                  charge ? "the line charge amount" : "the line allowance amount")
                              .value_or(InvoiceAmount{});
            read.base_amount = record::amount(record, child, "BaseAmount", at(charge ? "BT-142" : "BT-137"));
            if (const auto p =
                    record::decimal(record, child, "MultiplierFactorNumeric", at(charge ? "BT-143" : "BT-138"))) {
                // Kept as written and not scaled: a factor of 10 becomes a percentage of 10, not
                // 0.1.
                read.percentage = belvarn::numeric::Percentage{*p};
            }
            read.reason = xml::child_text(child, "AllowanceChargeReason");
            read.reason_code = xml::child_text(child, "AllowanceChargeReasonCode");
            list.push_back(std::move(read));
        } else if (n == "Price") {
            price(out, child, group, sub);
        } else if (n == "Item") {
            item(out, child, group);
        } else {
            record.not_mapped(own, child);
        }
    }
    return out;
}

// Fills the line's price from one cac:Price: the net price and base quantity by name, then
// discount and gross price from the allowances met in the walk. The net price is taken as stated
// and never worked out from the gross price and discount.
void Reader::price(InvoiceLine& out, Node element, std::string_view group, bool sub) {
    const auto term = [&](std::string_view id) { return Term{.group = group, .id = id}; };
    const Node amount_element = xml::kid(element, "PriceAmount");
    if (!has_text(amount_element)) {
        // On a sub line the message depends on whether PriceAmount is empty or absent; on other
        // lines both cases are the same missing term.
        if (sub) {
            refused_on_sub_line(element, "PriceAmount", term("BT-146"),
                                amount_element ? no_decimal : "missing; the UBL schema requires it in cac:Price");
        } else {
            record.missing_at(xml::path_of(element), term("BT-146"), "the item net price");
        }
    }
    // Unit prices are decimals of any scale, not two-decimal amounts.
    const auto unit_price = [&](Node parent, std::string_view child, Term t) {
        return record::unit_price(record, parent, child, t);
    };
    // The net price is not optional in the model, so a default decimal takes its place when none
    // could be read.
    out.price.net_price.value = unit_price(element, "PriceAmount", term("BT-146")).value_or(Decimal{});
    if (const auto q = record::decimal(record, element, "BaseQuantity", term("BT-149"))) {
        out.price.base_quantity = belvarn::numeric::Quantity{*q};
    }
    // Read apart from the number, so the unit is kept even where BaseQuantity has no usable value.
    out.price.base_quantity_code = trimmed_attribute(xml::kid(element, "BaseQuantity"), "unitCode");

    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (n == "PriceAmount" || n == "BaseQuantity") continue;
        if (n != "AllowanceCharge") {
            record.not_mapped("Price", child);
        } else if (charge_indicator(child, "Price/AllowanceCharge")) {
            // The charge's Amount and BaseAmount are left unread: stored as discount and gross
            // price they would turn a surcharge into a reduction. The value is given as "true"
            // even where the document wrote 1.
            record.entries.push_back(
                Entry::make(Kind::malformed, "Price/AllowanceCharge/ChargeIndicator",
                            "a price-level charge; BT-147 is a discount and EN 16931 has no term for a "
                            "price-level charge (R044)")
                    .with_term("BT-147")
                    .with_value("true")
                    .with_rule(record::price_indicator_rule));
        } else {
            record::price_indicator(record, xml::text(xml::kid(child, "ChargeIndicator")),
                                    "Price/AllowanceCharge/ChargeIndicator");
            if (const auto d = unit_price(child, "Amount", term("BT-147"))) out.price.price_discount = {*d};
            if (const auto g = unit_price(child, "BaseAmount", term("BT-148"))) out.price.gross_price = {*g};
        }
    }
}

// Collects the item in a local object and puts it in the line at the end, replacing the whole of
// out.item. The VAT category is the exception: it stands inside cac:Item in UBL but belongs to the
// line in the model, so it is written straight to out.vat.
void Reader::item(InvoiceLine& out, Node element, std::string_view group) {
    belvarn::invoice::Item read;
    record::read_first(element, item_leaves, read);
    if (const Node id = xml::kid(xml::kid(element, "StandardItemIdentification"), "ID")) {
        read.standard_identifier = identifier(id);
    }

    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (n == "CommodityClassification") {
            const Node code = xml::kid(child, "ItemClassificationCode");
            // A classification without a code element has nothing to store and is passed over
            // without an entry.
            if (!code) continue;
            belvarn::identifier::Identifier id;
            // An empty code element still yields an identifier, with empty content.
            id.content = xml::text(code).value_or("");
            if (const auto list = xml::attribute(code, "listID")) id.scheme = std::string(*list);
            read.classification_identifiers.push_back(std::move(id));
        } else if (n == "ClassifiedTaxCategory") {
            const Term code_term{.group = group, .id = "BT-151"};
            // Each category overwrites the one before, so Z at 0 followed by S at 19 leaves S at
            // 19. Only the VAT part of the category is kept; an exemption reason has no place on a
            // line.
            out.vat = tax_category(child, code_term, Term{.group = group, .id = "BT-152"}).vat();
        } else if (n == "AdditionalItemProperty") {
            // Name and value are stored separately as found, so a property without a value is
            // still listed.
            read.attributes.push_back(belvarn::invoice::ItemAttribute{
                .name = xml::child_text(child, "Name"),
                .value = xml::child_text(child, "Value"),
            });
        } else if (!record::listed(item_leaves, n) && n != "StandardItemIdentification") {
            record.not_mapped("Item", child);
        }
    }
    out.item = std::move(read);
}

}  // namespace belvarn_formats::ubl::read
