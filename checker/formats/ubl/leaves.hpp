#pragma once
// UBL's element names for the model's plain texts, {local name, model member}: the
// reader fills the members from them, the writer walks them the other way ("cac:" on
// groups, "cbc:" on leaves).

#include "core/invoice/invoice.hpp"
#include "formats/record/record.hpp"

namespace belvarn_formats::ubl {

using belvarn::invoice::Contact;
using belvarn::invoice::Delivery;
using belvarn::invoice::Invoice;
using belvarn::invoice::InvoiceLine;
using belvarn::invoice::Item;
using belvarn::invoice::Party;
using belvarn::invoice::PostalAddress;
using record::Form;
using record::Leaf;

inline constexpr record::Prefixes prefixes{.group = "cac:", .leaf = "cbc:"};

// The header's texts written as they are; the reader adds its rows for the type codes,
// the order reference and the project reference, which the writer spells by kind.
inline constexpr Leaf<Invoice> header_leaves[] = {
    {.element = "ID", .member = &Invoice::number},
    {.element = "TaxCurrencyCode", .member = &Invoice::vat_accounting_currency, .form = Form::code},
    {.element = "AccountingCost", .member = &Invoice::accounting_reference},
    {.element = "BuyerReference", .member = &Invoice::buyer_reference},
    {.element = "DespatchDocumentReference", .member = &Invoice::despatch_advice_reference, .inner = "ID"},
    {.element = "ReceiptDocumentReference", .member = &Invoice::receiving_advice_reference, .inner = "ID"},
    {.element = "OriginatorDocumentReference", .member = &Invoice::tender_reference, .inner = "ID"},
    {.element = "ContractDocumentReference", .member = &Invoice::contract_reference, .inner = "ID"},
    {.element = "CustomizationID", .member = &Invoice::specification_id},
    {.element = "ProfileID", .member = &Invoice::business_process},
    {.element = "PaymentTerms", .member = &Invoice::payment_terms, .form = Form::raw, .inner = "Note"},
};

inline constexpr Leaf<Party> party_leaves[] = {
    {.element = "PartyName", .member = &Party::trading_name, .inner = "Name"},
};
// The first of each; a contact's other children go unreported.
inline constexpr Leaf<Contact> contact_leaves[] = {
    {.element = "Name", .member = &Contact::name},
    {.element = "Telephone", .member = &Contact::phone},
    {.element = "ElectronicMail", .member = &Contact::email},
};
inline constexpr Leaf<PostalAddress> address_leaves[] = {
    {.element = "StreetName", .member = &PostalAddress::line1},
    {.element = "AdditionalStreetName", .member = &PostalAddress::line2},
    {.element = "AddressLine", .member = &PostalAddress::line3, .inner = "Line"},
    {.element = "CityName", .member = &PostalAddress::city},
    {.element = "PostalZone", .member = &PostalAddress::post_code},
    {.element = "CountrySubentity", .member = &PostalAddress::subdivision},
    {.element = "Country", .member = &PostalAddress::country, .inner = "IdentificationCode"},
};
inline constexpr Leaf<Delivery> delivery_leaves[] = {
    {.element = "DeliveryParty", .member = &Delivery::party_name, .inner = "PartyName/Name"},
};

// The first of each, read before the walk.
inline constexpr Leaf<InvoiceLine> line_first_leaves[] = {
    {.element = "Note", .member = &InvoiceLine::note},
    {.element = "AccountingCost", .member = &InvoiceLine::accounting_reference},
};
// The first of each; the standard identifier keeps its scheme.
inline constexpr Leaf<Item> item_leaves[] = {
    {.element = "Name", .member = &Item::name},
    {.element = "Description", .member = &Item::description},
    {.element = "SellersItemIdentification", .member = &Item::seller_identifier, .inner = "ID"},
    {.element = "BuyersItemIdentification", .member = &Item::buyer_identifier, .inner = "ID"},
    {.element = "OriginCountry", .member = &Item::origin_country, .inner = "IdentificationCode"},
};

// The children of cac:LegalMonetaryTotal, in the order of record::totals.
inline constexpr record::TotalNames total_names{
    "LineExtensionAmount", "AllowanceTotalAmount", "ChargeTotalAmount",     "TaxExclusiveAmount",
    "TaxInclusiveAmount",  "PrepaidAmount",        "PayableRoundingAmount", "PayableAmount",
};

}  // namespace belvarn_formats::ubl
