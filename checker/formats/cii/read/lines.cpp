/*
 * Builds one InvoiceLine from one line item element. Reader::line walks the children in document
 * order and hands the product to read_item and the agreement and settlement to lambdas that fill
 * the same `line`. Simple text children are copied through the leaf tables, and children with no
 * place in the model are noted as not mapped. Two steps must wait until the walk is over: settling
 * the base quantity, which needs both price elements, and the check for required terms, which
 * looks at the tree again. Problems go to `record`, and a line is returned whatever was found.
 */
#include "core/text/text.hpp"
#include "formats/cii/read/read.hpp"

#include <algorithm>
#include <string>

namespace belvarn_formats::cii::read {
namespace {

using belvarn::amount::UnitPriceAmount;
using namespace belvarn::invoice;
using belvarn::numeric::Decimal;
using belvarn::numeric::Percentage;
using belvarn::numeric::Quantity;
using report::Kind;

// The first attribute of that local name, as written.
std::optional<std::string_view> first_attribute(Node element, std::string_view local_name) {
    // Matches on the attribute's name through the projection, and an attribute that is present but
    // empty is still returned.
    const auto attrs = xml::attributes(element);
    const auto it = std::ranges::find(attrs, local_name, &xml::Attribute::name);
    if (it == attrs.end()) return std::nullopt;
    return it->value;
}

// A unitCode whose trimmed form is not empty.
std::optional<std::string_view> unit_code_of(Node quantity) {
    // Trimming only decides whether the code is blank. " KGM " is returned with its spaces, so a
    // caller that compares codes has to trim them itself.
    const auto code = first_attribute(quantity, "unitCode");
    if (!code || belvarn::text::trim(*code).empty()) return std::nullopt;
    return code;
}

// Callers pass nested xml::kid results here unchecked, so an element missing anywhere along the
// chain has to count as having no text.
bool has_text(Node element) { return xml::text(element).has_value(); }

// Each row ties a child element to the member that takes its text; `.inner` names a grandchild
// that holds the text instead, as in OriginTradeCountry/ID. The table is tried before the name
// tests in read_item, so an element listed here does not reach them.
constexpr record::Leaf<Item> item_leaves[] = {
    {.element = "SellerAssignedID", .member = &Item::seller_identifier},
    {.element = "BuyerAssignedID", .member = &Item::buyer_identifier},
    {.element = "Name", .member = &Item::name},
    {.element = "Description", .member = &Item::description},
    {.element = "OriginTradeCountry", .member = &Item::origin_country, .inner = "ID"},
};
constexpr record::Leaf<InvoiceLine> line_agreement_leaves[] = {
    {.element = "BuyerOrderReferencedDocument", .member = &InvoiceLine::order_line_reference, .inner = "LineID"},
};
constexpr record::Leaf<InvoiceLine> line_settlement_leaves[] = {
    {.element = "ReceivableSpecifiedTradeAccountingAccount",
     .member = &InvoiceLine::accounting_reference,
     .inner = "ID"},
};

// A repeated GlobalID replaces the earlier one, while attributes and classifications add up in
// document order.
Item read_item(Reader& r, Node product) {
    Item item;
    for (const Node child : xml::kids(product)) {
        const std::string_view n = xml::name(child);
        if (record::read_leaf(item_leaves, child, item)) continue;
        if (n == "GlobalID") {
            item.standard_identifier = identifier(child);
        } else if (n == "ApplicableProductCharacteristic") {
            // Added even when Description or Value is absent; that half stays empty, so the other
            // is not lost.
            item.attributes.push_back(
                ItemAttribute{.name = xml::child_text(child, "Description"), .value = xml::child_text(child, "Value")});
        } else if (n == "DesignatedProductClassification") {
            // A classification without a ClassCode adds nothing to the list.
            if (const Node code = xml::kid(child, "ClassCode"))
                item.classification_identifiers.push_back(identifier(code));
        } else {
            r.record.not_mapped("SpecifiedTradeProduct", child);
        }
    }
    return item;
}

}  // namespace

InvoiceLine Reader::line(Node element, std::size_t index) {
    // Prefix of the terms reported for this line, so that an entry can be traced to the line it
    // came from; the terms of an allowance or charge add a second indexed group after it.
    const std::string group = indexed("BG-25", index);
    InvoiceLine line;
    Node net_price;    // the last ones met, for the base quantity
    Node gross_price;

    // BT-147 is a discount; a price-level charge has no term in EN 16931
    const auto read_discount = [&](Node price) {
        // Cleared first, so that a repeated gross price without a discount does not keep the
        // discount of the one before.
        line.price.price_discount.reset();
        const Node ac = xml::kid(price, "AppliedTradeAllowanceCharge");
        if (!ac) return;
        const Node indicator = xml::kid(xml::kid(ac, "ChargeIndicator"), "Indicator");
        const std::string text = xml::text(indicator).value_or(std::string{});
        std::string path = xml::path_of(ac);
        path.append("/ChargeIndicator/Indicator");
        record::digit_indicator(record, text, path);
        // Passes an empty optional for an absent indicator, because `text` alone cannot tell an
        // absent indicator from one that is present but empty.
        record::price_indicator(record, indicator ? std::optional(text) : std::nullopt, path);
        // An absent indicator is read as a discount, just like "false" and "0". One that is
        // present but empty does not match here and ends in the last branch.
        if (!indicator || text == "false" || text == "0") {
            if (auto d = record::unit_price(record, ac, "ActualAmount", {group, "BT-147"}))
                line.price.price_discount = UnitPriceAmount{*d};
            return;
        }
        // Only the two refusals below need the term as one string. Both leave the discount unset,
        // and `path` may be moved there because the indicator checks above have already used it.
        const std::string term = group + "/BT-147";
        if (text == "true" || text == "1") {
            record.entries.push_back(
                Entry::make(Kind::malformed, std::move(path),
                            "a price-level charge; BT-147 is a discount, and EN 16931 has no term for a "
                            "price-level charge; not read")
                    .with_term(term)
                    .with_value(text)
                    .with_rule("CII-SR-119"));
        } else {
            record.entries.push_back(
                Entry::make(Kind::malformed, std::move(path),
                            "not an xs:boolean; whether this is a discount cannot be told; not read")
                    .with_term(term)
                    .with_value(text)
                    .with_hint("the value must be `true` or `false`")
                    .with_rule(record::literal_indicator_rule));
        }
    };

    const auto read_agreement = [&](Node agreement) {
        for (const Node child : xml::kids(agreement)) {
            const std::string_view n = xml::name(child);
            if (record::read_leaf(line_agreement_leaves, child, line)) continue;
            if (n == "NetPriceProductTradePrice") {
                // Kept for the base quantity step after the walk. When the element is repeated,
                // this node and the values read below both come from the last one.
                net_price = child;
                // The net price is not optional in the model, so a default Decimal stands in for
                // an unreadable one. Absent text is picked up by the required table at the end.
                line.price.net_price = UnitPriceAmount{
                    record::unit_price(record, child, "ChargeAmount", {group, "BT-146"}).value_or(Decimal{})};
                // Without this reset, a second net price that has no quantity would be paired with
                // the quantity of the first. The same goes for the unit code below.
                line.price.base_quantity.reset();
                if (auto q = record::decimal(record, child, "BasisQuantity", {group, "BT-149"}))
                    line.price.base_quantity = Quantity{*q};
                line.price.base_quantity_code.reset();
                // Read separately from the number, so the code is kept even when the quantity
                // itself cannot be parsed.
                if (auto code = unit_code_of(xml::kid(child, "BasisQuantity"))) {
                    line.price.base_quantity_code = std::string(*code);  // as written, untrimmed
                }
            } else if (n == "GrossPriceProductTradePrice") {
                line.price.gross_price.reset();
                if (auto p = record::unit_price(record, child, "ChargeAmount", {group, "BT-148"}))
                    line.price.gross_price = UnitPriceAmount{*p};
                // Runs whether or not the gross amount was readable, so a discount is kept even
                // when there is no gross price beside it.
                read_discount(child);
                gross_price = child;
            } else {
                record.not_mapped("SpecifiedLineTradeAgreement", child);
            }
        }
    };

    const auto read_allowance_charge = [&](Node ac) {
        // An unreadable indicator also gives false here, so such an element is read as an
        // allowance under BG-27, next to the entry is_charge has pushed.
        const bool charge = is_charge(ac, "IncludedSupplyChainTradeLineItem/SpecifiedTradeAllowanceCharge");
        auto& list = charge ? line.charges : line.allowances;
        // The list's size before the push is the index, so allowances and charges are numbered
        // apart: after two allowances and one charge, the next allowance gets index 2 and the next
        // charge index 1.
        const std::string sub = group + "/" + indexed(charge ? "BG-28" : "BG-27", list.size());
        LineAllowanceCharge a;
        // The amount is the one required value here. When it cannot be read, a default amount
        // takes its place and the rest of the element is still read.
        a.amount = record::required_amount(record, ac, "ActualAmount", {sub, charge ? "BT-141" : "BT-136"},
                                           charge ? "the line charge amount" : "the line allowance amount")
                       .value_or(belvarn::amount::InvoiceAmount{});
        a.base_amount = amount(ac, "BasisAmount", {sub, charge ? "BT-142" : "BT-137"});
        if (auto p = record::decimal(record, ac, "CalculationPercent", {sub, charge ? "BT-143" : "BT-138"}))
            a.percentage = Percentage{*p};
        a.reason = xml::child_text(ac, "Reason");
        a.reason_code = xml::child_text(ac, "ReasonCode");
        // Added even if the amount failed; otherwise the next element would get the same index and
        // two elements would be reported under one term.
        list.push_back(std::move(a));
    };

    const auto read_object_identifier = [&](Node document) {
        const auto type = xml::child_text(document, "TypeCode");
        // An absent type code compares unequal to "130" and so takes this branch too.
        if (type != "130") {
            ++line.other_references;  // the rule that forbids them reports, where the profile runs it
            auto entry =
                Entry::make(Kind::unmapped, "SpecifiedLineTradeSettlement/AdditionalReferencedDocument/TypeCode",
                            "a line-level referenced document is BT-128, type code 130; this one is not; not "
                            "read")
                    .with_term(group + "/BT-128")
                    .with_rule("PEPPOL-EN16931-R101");
            // The value is attached only when there is a type code to show.
            if (type) entry.with_value(*type);
            record.entries.push_back(std::move(entry));
            return;
        }
        auto id = xml::child_text(document, "IssuerAssignedID");
        if (!id) {
            // Leaves `object_identifier` as it was, so a document without an ID does not wipe out
            // one read earlier.
            record.missing_at(xml::path_of(document), {group, "BT-128"}, "the invoice line object identifier");
            return;
        }
        line.object_identifier = belvarn::identifier::Identifier{
            .content = std::move(*id), .scheme = xml::child_text(document, "ReferenceTypeCode"), .scheme_version = {}};
    };

    const auto read_settlement = [&](Node settlement) {
        for (const Node child : xml::kids(settlement)) {
            const std::string_view n = xml::name(child);
            if (record::read_leaf(line_settlement_leaves, child, line)) continue;
            if (n == "ApplicableTradeTax") {
                // Comes before the category is read and does not stop it: a tax of another type is
                // reported, and its category and rate still land in `line.vat`.
                say_non_vat(child, {group, "BT-151"});
                // Handles a tax element that lacks its category code. A line with no tax element
                // at all is left to the required table, so the two cases do not overlap.
                line.vat.category = required_code(child, {group, "BT-151"});
                // Keeps the rate of an earlier tax element from being combined with the category
                // of a later one.
                line.vat.rate.reset();
                if (auto rate = record::decimal(record, child, "RateApplicablePercent", {group, "BT-152"}))
                    line.vat.rate = Percentage{*rate};
            } else if (n == "BillingSpecifiedPeriod") {
                // The period is set as soon as the element exists, even if neither date could be
                // read.
                line.period =
                    belvarn::invoice::Period{.start = date(child, "StartDateTime"), .end = date(child, "EndDateTime")};
            } else if (n == "SpecifiedTradeAllowanceCharge") {
                read_allowance_charge(child);
            } else if (n == "AdditionalReferencedDocument") {
                read_object_identifier(child);
            } else if (n == "SpecifiedTradeSettlementLineMonetarySummation") {
                // Uses amount() rather than required_amount() because the required table reports
                // an absent total; reporting it here as well would give two entries.
                line.net_amount =
                    amount(child, "LineTotalAmount", {group, "BT-131"}).value_or(belvarn::amount::InvoiceAmount{});
            } else {
                record.not_mapped("SpecifiedLineTradeSettlement", child);
            }
        }
    };

    // A repeated single value is overwritten by the later one, while allowances and charges
    // accumulate.
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (n == "AssociatedDocumentLineDocument") {
            line.id = xml::child_text(child, "LineID").value_or(std::string{});
            line.note = xml::child_text(xml::kid(child, "IncludedNote"), "Content");
        } else if (n == "SpecifiedTradeProduct") {
            line.item = read_item(*this, child);
        } else if (n == "SpecifiedLineTradeAgreement") {
            read_agreement(child);
        } else if (n == "SpecifiedLineTradeDelivery") {
            if (const Node billed = xml::kid(child, "BilledQuantity")) {
                // An unreadable quantity becomes a default Decimal. With no BilledQuantity at all,
                // the quantity and the unit code both keep their initial values.
                line.quantity =
                    Quantity{record::decimal(record, child, "BilledQuantity", {group, "BT-129"}).value_or(Decimal{})};
                // Stored trimmed, unlike the base quantity's code, which is kept as written.
                line.unit_code = std::string(belvarn::text::trim(first_attribute(billed, "unitCode").value_or("")));
            }
        } else if (n == "SpecifiedLineTradeSettlement") {
            read_settlement(child);
        } else {
            record.not_mapped("IncludedSupplyChainTradeLineItem", child);
        }
    }

    // BT-149 is one term: the net price's base quantity, else the gross price's (the XRechnung
    // test suite binds it there); two that differ are both accepted by the artefacts
    if (const Node gross_basis = xml::kid(gross_price, "BasisQuantity"); has_text(gross_basis)) {
        // Has to follow the walk, since the net price may come after the gross price in the
        // document. The gross quantity is parsed even when the net price's quantity will be used.
        const auto gross = record::decimal(record, gross_price, "BasisQuantity", {group, "BT-149"});
        const auto gross_code = unit_code_of(gross_basis);
        const auto& net = line.price.base_quantity;
        // Makes " KGM" and "KGM" count as equal. An absent code stays an empty optional, which
        // differs from any code that is present.
        const auto trimmed = [](const auto& code) {
            return code ? std::optional<std::string_view>(belvarn::text::trim(*code)) : std::nullopt;
        };
        // Asks for text rather than for a parsed value, so a malformed net quantity is not quietly
        // replaced by the gross one.
        if (!has_text(xml::kid(net_price, "BasisQuantity"))) {
            // Number and code are taken over independently; a gross quantity that could not be
            // parsed still passes on its unit code.
            if (gross) line.price.base_quantity = Quantity{*gross};
            if (gross_code) line.price.base_quantity_code = std::string(*gross_code);  // as written, untrimmed
        } else if (gross && net &&
                   (net->value != *gross || trimmed(line.price.base_quantity_code) != trimmed(gross_code))) {
            // Net 1 KGM against gross 100 KGM ends here, as does the same number with different
            // units. The net price's values stay in the model.
            record.entries.push_back(
                Entry::make(Kind::unmapped, "GrossPriceProductTradePrice/BasisQuantity",
                            "the gross price's base quantity differs from the net price's; BT-149 is one "
                            "term, read from the net price")
                    .with_term(group + "/BT-149"));
        }
    }

    // by the text in the document, not by the value read: a malformed value was reported already
    const Node delivery = xml::kid(element, "SpecifiedLineTradeDelivery");
    const Node settlement = xml::kid(element, "SpecifiedLineTradeSettlement");
    // Each row pairs a test on the tree with the term to report. A line without BilledQuantity
    // fails two rows, BT-129 and BT-130. The BT-151 row tests only for the tax element, because
    // required_code has already dealt with a missing code inside it.
    const struct {
        bool present;
        std::string_view id;
        std::string_view description;
    } required[] = {
        {has_text(xml::kid(xml::kid(element, "AssociatedDocumentLineDocument"), "LineID")), "BT-126",
         "the invoice line identifier"},
        {has_text(xml::kid(delivery, "BilledQuantity")), "BT-129", "the invoiced quantity"},
        {unit_code_of(xml::kid(delivery, "BilledQuantity")).has_value(), "BT-130",
         "the invoiced quantity unit of measure code"},
        {has_text(xml::kid(xml::kid(settlement, "SpecifiedTradeSettlementLineMonetarySummation"), "LineTotalAmount")),
         "BT-131", "the invoice line net amount"},
        {has_text(xml::kid(xml::kid(xml::kid(element, "SpecifiedLineTradeAgreement"), "NetPriceProductTradePrice"),
                           "ChargeAmount")),
         "BT-146", "the item net price"},
        {static_cast<bool>(xml::kid(settlement, "ApplicableTradeTax")), "BT-151",
         "the invoiced item VAT category code"},
    };
    for (const auto& r : required) {
        // missing_at still decides whether the specification requires the term, so a failed row
        // does not always give an entry. The path is that of the line item itself, as the absent
        // child has none.
        if (!r.present) record.missing_at(xml::path_of(element), {group, r.id}, r.description);
    }
    return line;
}

}  // namespace belvarn_formats::cii::read
