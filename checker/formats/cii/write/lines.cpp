// One invoice line as a ram:IncludedSupplyChainTradeLineItem.

#include "formats/cii/write/write.hpp"
#include "formats/xml/term.hpp"

#include <string>
#include <string_view>

namespace belvarn_formats::cii::write {
namespace {

using namespace belvarn::invoice;
using report::Entry;
using report::Kind;

// Shared text for both entries of characteristic. The element is still written, so those entries
// are of kind derived, not dropped.
constexpr std::string_view written_empty = "absent, and D16B requires the element: written empty";

// An attribute without a name or a value is written with the element empty.
void characteristic(Xml& x, const ItemAttribute& a, std::size_t index) {
    // Both leaves are written whatever the attribute holds. With the name Colour and no value,
    // ram:Description carries Colour, ram:Value is empty, and one entry follows for BT-161.
    x.group("ram:ApplicableProductCharacteristic", [&](Xml& t) {
        t.leaf("ram:Description", a.name.value_or(std::string{}));
        t.leaf("ram:Value", a.value.value_or(std::string{}));
    });
    // Entries go onto the enclosing x once the element is finished. The index is the attribute's
    // zero-based position within the item, not the position of the invoice line.
    const auto derived = [&](std::string_view element, std::string_view id) {
        x.entries.push_back(Entry::make(Kind::derived,
                                        "ram:SpecifiedTradeProduct/ram:ApplicableProductCharacteristic/" +
                                            std::string(element),
                                        written_empty)
                                .with_term(xml::indexed("BG-32", index) + "/" + std::string(id)));
    };
    // Only a missing optional raises an entry; a present but empty string does not. An attribute
    // lacking both parts raises two.
    if (!a.name) derived("ram:Description", "BT-160");
    if (!a.value) derived("ram:Value", "BT-161");
}

// The calls follow the D16B sequence of the product's children: identifiers, name, description,
// characteristics, classifications, origin. Rendering enforces that element order, so a new child
// belongs at its schema position.
void product(Xml& x, const Item& item) {
    x.group("ram:SpecifiedTradeProduct", [&](Xml& t) {
        if (item.standard_identifier) ident(t, "ram:GlobalID", *item.standard_identifier);
        if (item.seller_identifier) t.leaf("ram:SellerAssignedID", *item.seller_identifier);
        if (item.buyer_identifier) t.leaf("ram:BuyerAssignedID", *item.buyer_identifier);
        if (item.name) t.leaf("ram:Name", *item.name);
        if (item.description) t.leaf("ram:Description", *item.description);
        for (std::size_t i = 0; i < item.attributes.size(); ++i) characteristic(t, item.attributes[i], i);
        for (const auto& c : item.classification_identifiers) {
            t.group("ram:DesignatedProductClassification", [&](Xml& d) {
                // The scheme is tested for presence only, so listID is left off when it is absent.
                if (c.scheme) d.leaf("ram:ClassCode", {{"listID", *c.scheme}}, c.content);
                else d.leaf("ram:ClassCode", c.content);
            });
        }
        if (item.origin_country) {
            t.group("ram:OriginTradeCountry", [&](Xml& o) { o.leaf("ram:ID", *item.origin_country); });
        }
    });
}

// The gross price precedes the net price, as D16B orders them. Both amounts come straight from the
// model: a gross price of 10, a discount of 1 and a net price of 9 are written as they stand, with
// no subtraction or cross-check. The index serves only to name the line in an entry.
void agreement(Xml& x, const InvoiceLine& l, std::size_t index) {
    const PriceDetails& price = l.price;
    x.group("ram:SpecifiedLineTradeAgreement", [&](Xml& t) {
        if (l.order_line_reference) {
            t.group("ram:BuyerOrderReferencedDocument", [&](Xml& d) { d.leaf("ram:LineID", *l.order_line_reference); });
        }
        if (price.gross_price) {
            t.group("ram:GrossPriceProductTradePrice", [&](Xml& g) {
                g.leaf("ram:ChargeAmount", to_string(*price.gross_price));
                // The basis quantity is repeated under the gross and the net price, because each
                // price element states its own. Here it has to come before the discount.
                basis_quantity(g, price);
                if (price.price_discount) {
                    g.group("ram:AppliedTradeAllowanceCharge", [&](Xml& a) {
                        // False marks the element as an allowance; a price discount is never
                        // written as a charge.
                        charge_indicator(a, false);
                        a.leaf("ram:ActualAmount", to_string(*price.price_discount));
                    });
                }
            });
        } else if (price.price_discount) {
            // Only the discount is lost here, and the entry keeps its amount. The net price below
            // is written in either case.
            t.entries.push_back(Entry::make(Kind::dropped, "ram:GrossPriceProductTradePrice/ram:AppliedTradeAllowanceCharge",
                                            "CII nests the discount inside the gross price, and BT-148 is absent")
                                    .with_term(xml::indexed("BG-25", index) + "/BT-147")
                                    .with_value(to_string(*price.price_discount)));
        }
        t.group("ram:NetPriceProductTradePrice", [&](Xml& n) {
            n.leaf("ram:ChargeAmount", to_string(price.net_price));
            basis_quantity(n, price);
        });
    });
}

// Writes tax, period, allowances, charges, line total, object reference and account, in schema
// order. The index is needed only for the term handed to period.
void line_settlement(Xml& x, const InvoiceLine& l, std::size_t index) {
    x.group("ram:SpecifiedLineTradeSettlement", [&](Xml& t) {
        t.group("ram:ApplicableTradeTax", [&](Xml& v) {
            v.leaf("ram:TypeCode", "VAT");
            v.leaf("ram:CategoryCode", l.vat.category);
            if (l.vat.rate) v.leaf("ram:RateApplicablePercent", to_string(*l.vat.rate));
        });
        if (l.period) {
            period(t, "ram:BillingSpecifiedPeriod", *l.period, xml::indexed("BG-25", index) + "/BG-26");
        }
        // Allowances and charges share one element name, so the flag is what tells them apart. Two
        // allowances and one charge give three sibling elements, allowances first.
        const auto each = [&](const std::vector<LineAllowanceCharge>& list, bool charge) {
            for (const auto& a : list) {
                t.group("ram:SpecifiedTradeAllowanceCharge", [&](Xml& c) { allowance_charge(c, a, charge); });
            }
        };
        each(l.allowances, false);
        each(l.charges, true);
        t.group("ram:SpecifiedTradeSettlementLineMonetarySummation",
                [&](Xml& s) { s.leaf("ram:LineTotalAmount", to_string(l.net_amount)); });
        // The condition tests whether the optional holds a value, and the reference avoids copying
        // it.
        if (const auto& object = l.object_identifier) {
            t.group("ram:AdditionalReferencedDocument", [&](Xml& d) {
                d.leaf("ram:IssuerAssignedID", object->content);
                d.leaf("ram:TypeCode", "130");
                if (object->scheme) d.leaf("ram:ReferenceTypeCode", *object->scheme);
            });
        }
        if (l.accounting_reference) {
            t.group("ram:ReceivableSpecifiedTradeAccountingAccount",
                    [&](Xml& a) { a.leaf("ram:ID", *l.accounting_reference); });
        }
    });
}

}  // namespace

// Defined outside the unnamed namespace, so other files can link to it. Without a base quantity it
// writes nothing.
void basis_quantity(Xml& x, const PriceDetails& price) {
    if (!price.base_quantity) return;
    const std::string quantity = to_string(*price.base_quantity);
    // An empty unit code counts as absent, which avoids writing an empty unitCode attribute.
    if (price.base_quantity_code && !price.base_quantity_code->empty()) {
        x.leaf("ram:BasisQuantity", {{"unitCode", *price.base_quantity_code}}, quantity);
    } else {
        x.leaf("ram:BasisQuantity", quantity);
    }
}

// Writes into the line item element the caller has already opened. The order is line document,
// product, agreement, delivery, settlement, and the index must be this line's position so that
// entries point at the right BG-25.
void line(Xml& x, const InvoiceLine& l, std::size_t index) {
    x.group("ram:AssociatedDocumentLineDocument", [&](Xml& d) {
        d.leaf("ram:LineID", l.id);
        if (l.note) d.group("ram:IncludedNote", [&](Xml& n) { n.leaf("ram:Content", *l.note); });
    });
    product(x, l.item);
    agreement(x, l, index);
    x.group("ram:SpecifiedLineTradeDelivery",
            [&](Xml& d) { d.leaf("ram:BilledQuantity", {{"unitCode", l.unit_code}}, to_string(l.quantity)); });
    line_settlement(x, l, index);
}

}  // namespace belvarn_formats::cii::write
