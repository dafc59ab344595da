#pragma once
// The invoice model as a UBL 2.1 Invoice or CreditNote. The steps add elements in an
// order of their own; rendering sorts them into the UBL sequence (RULES) and leaves out
// what CEN's UBL prohibitions fence out, unless the caller waived the rule. What UBL
// cannot carry, or requires and the model lacks, becomes an entry.

#include "core/invoice/invoice.hpp"
#include "formats/ubl/write/rules.hpp"
#include "formats/xml/write.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace belvarn_formats::ubl::write {

using belvarn::invoice::Invoice;
using xml::Xml;

// Never fails. `waived` holds static rule identifiers ("UBL-CR-646", "UBL-CR-470")
// whose prohibitions do not apply to this document.
xml::Written write(const Invoice& invoice, std::span<const std::string_view> waived);

// ---- steps: each appends into the element on top of the tree

// The content, with schemeID and then schemeVersionID as present.
void ident(Xml& x, std::string_view name, const belvarn::invoice::Identifier& id);
// The outer element with one cac:Party; whether the outer element was attached. Only the
// seller receives a creditor identifier (BT-90).
bool party(Xml& x, std::string_view name, const belvarn::invoice::Party& p,
           const std::optional<std::string>& creditor_identifier);
void address_body(Xml& x, const belvarn::invoice::PostalAddress& a);
void address(Xml& x, std::string_view name, const belvarn::invoice::PostalAddress& a);
void payee(Xml& x, const belvarn::invoice::Payee& p);
void tax_representative(Xml& x, const belvarn::invoice::TaxRepresentative& r);
void delivery(Xml& x, const belvarn::invoice::Delivery& d);
void tax_category(Xml& x, std::string_view name, std::string_view code,
                  const std::optional<belvarn::numeric::Percentage>& rate);
void period(Xml& x, std::string_view name, const belvarn::invoice::Period& p,
            const std::optional<std::string>& description_code);
void doc_ref(Xml& x, std::string_view name, std::string_view reference);
// `currency` is BT-5's text, or empty when BT-5 is absent.
void doc_allowance(Xml& x, bool charge, const belvarn::invoice::DocumentAllowanceCharge& a,
                   std::string_view currency);
// The payment means of the instructions, one per credit transfer when there are some;
// BT-9 goes into the first when `due_date` is given (credit notes).
void payment_means(Xml& x, const belvarn::invoice::PaymentInstructions& p,
                   const std::optional<belvarn::invoice::Date>& due_date);
void attachment(Xml& x, const belvarn::invoice::SupportingDocument& document);
// An identifier as a document reference of type 130 (BT-18, BT-128).
void object_reference(Xml& x, std::string_view name, const belvarn::invoice::Identifier& id);

// One amount with currencyID.
void amount(Xml& x, std::string_view name, const belvarn::invoice::InvoiceAmount& a, std::string_view currency);
// What a document's and a line's allowance or charge share, into the group the caller opened.
template <class AllowanceCharge>
void allowance_charge(Xml& x, bool charge, const AllowanceCharge& a, std::string_view currency) {
    x.leaf("cbc:ChargeIndicator", charge ? "true" : "false");
    if (a.reason_code) x.leaf("cbc:AllowanceChargeReasonCode", *a.reason_code);
    if (a.reason) x.leaf("cbc:AllowanceChargeReason", *a.reason);
    if (a.percentage) x.leaf("cbc:MultiplierFactorNumeric", to_string(*a.percentage));
    amount(x, "cbc:Amount", a.amount, currency);
    if (a.base_amount) amount(x, "cbc:BaseAmount", *a.base_amount, currency);
}

// An invoice line with its sub lines (written into invoices only); `path` is "BG-25[i]".
void line(Xml& x, const belvarn::invoice::InvoiceLine& l, std::string_view path, std::string_view currency,
          belvarn::invoice::DocumentKind kind, std::span<const belvarn::extensions::SubInvoiceLine> sub_lines);
void sub_line(Xml& x, const belvarn::extensions::SubInvoiceLine& s, std::string_view path,
              std::string_view currency);
// The item with its VAT category, when given.
void item(Xml& x, const belvarn::invoice::Item& i, const belvarn::invoice::LineVat* vat);
void price(Xml& x, const belvarn::invoice::PriceDetails& p, std::string_view currency);
void line_allowance(Xml& x, bool charge, const belvarn::invoice::LineAllowanceCharge& a, std::string_view currency);

}  // namespace belvarn_formats::ubl::write
