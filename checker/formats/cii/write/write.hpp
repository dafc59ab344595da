#pragma once
// The invoice model as a UN/CEFACT CII D16B document. The steps add elements in an
// order of their own; rendering sorts them into the D16B sequence (RULES) and leaves
// out what CEN's CII prohibitions fence out. What CII cannot carry becomes an entry.

#include "core/invoice/invoice.hpp"
#include "formats/cii/write/rules.hpp"
#include "formats/xml/write.hpp"

#include <cstddef>
#include <string_view>

namespace belvarn_formats::cii::write {

using belvarn::invoice::Invoice;
using xml::Xml;

// Never fails: the entries say what was not written as the model holds it.
xml::Written write(const Invoice& invoice);

// ---- steps: each appends into the element on top of the tree

// A group `name` holding `date_element` (format 102) with CCYYMMDD.
void dated(Xml& x, std::string_view name, std::string_view date_element, const belvarn::invoice::Date& date);
inline void dated(Xml& x, std::string_view name, const belvarn::invoice::Date& date) {
    dated(x, name, "udt:DateTimeString", date);
}
// Start and end as present; a period with neither is dropped under `term`.
void period(Xml& x, std::string_view name, const belvarn::invoice::Period& p, std::string_view term);
void address(Xml& x, std::string_view name, const belvarn::invoice::PostalAddress& a);
void doc_ref(Xml& x, std::string_view name, std::string_view reference);
// The content, with schemeID when the identifier has a scheme.
void ident(Xml& x, std::string_view name, const belvarn::invoice::Identifier& id);
// A party's, the payee's or the delivery location's identifier: ram:ID without a scheme,
// ram:GlobalID with one.
void party_id(Xml& x, const belvarn::invoice::Identifier& id);
void party(Xml& x, std::string_view name, const belvarn::invoice::Party& p, bool seller);
void attachment(Xml& x, const belvarn::invoice::SupportingDocument& document);
void agreement(Xml& x, const Invoice& invoice);
void delivery(Xml& x, const Invoice& invoice);
// `currency` is BT-5's text, or empty when BT-5 is absent.
void settlement(Xml& x, const Invoice& invoice, std::string_view currency);
void charge_indicator(Xml& x, bool charge);
// What a document's and a line's allowance or charge share, into the group the caller opened.
template <class AllowanceCharge>
void allowance_charge(Xml& x, const AllowanceCharge& a, bool charge) {
    charge_indicator(x, charge);
    if (a.percentage) x.leaf("ram:CalculationPercent", to_string(*a.percentage));
    if (a.base_amount) x.leaf("ram:BasisAmount", to_string(*a.base_amount));
    x.leaf("ram:ActualAmount", to_string(a.amount));
    if (a.reason_code) x.leaf("ram:ReasonCode", *a.reason_code);
    if (a.reason) x.leaf("ram:Reason", *a.reason);
}
// Into the line item group the caller opened; `index` names the line in entries.
void line(Xml& x, const belvarn::invoice::InvoiceLine& l, std::size_t index);
void basis_quantity(Xml& x, const belvarn::invoice::PriceDetails& price);

}  // namespace belvarn_formats::cii::write
