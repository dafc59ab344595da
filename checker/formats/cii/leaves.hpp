#pragma once
// CII's element names for the model's plain texts, {local name, model member}: the
// reader fills the members from them, the writer walks them the other way (with the
// "ram:" prefix every one of these elements has).

#include "core/invoice/invoice.hpp"
#include "formats/record/record.hpp"

namespace belvarn_formats::cii {

using belvarn::invoice::Contact;
using belvarn::invoice::Delivery;
using belvarn::invoice::Invoice;
using belvarn::invoice::Party;
using belvarn::invoice::PostalAddress;
using record::Form;
using record::Leaf;

inline constexpr Leaf<Invoice> context_leaves[] = {
    {.element = "GuidelineSpecifiedDocumentContextParameter", .member = &Invoice::specification_id, .inner = "ID"},
    {.element = "BusinessProcessSpecifiedDocumentContextParameter",
     .member = &Invoice::business_process,
     .inner = "ID"},
};
inline constexpr Leaf<Invoice> document_leaves[] = {
    {.element = "ID", .member = &Invoice::number},
    {.element = "TypeCode", .member = &Invoice::type_code, .form = Form::code},
};
// The procuring project's row comes last: the writer gives it a name beside its ID.
inline constexpr Leaf<Invoice> agreement_leaves[] = {
    {.element = "BuyerReference", .member = &Invoice::buyer_reference},
    {.element = "SellerOrderReferencedDocument",
     .member = &Invoice::sales_order_reference,
     .inner = "IssuerAssignedID"},
    {.element = "BuyerOrderReferencedDocument",
     .member = &Invoice::purchase_order_reference,
     .inner = "IssuerAssignedID"},
    {.element = "ContractReferencedDocument", .member = &Invoice::contract_reference, .inner = "IssuerAssignedID"},
    {.element = "SpecifiedProcuringProject", .member = &Invoice::project_reference, .inner = "ID"},
};
inline constexpr Leaf<Invoice> delivery_leaves[] = {
    {.element = "DespatchAdviceReferencedDocument",
     .member = &Invoice::despatch_advice_reference,
     .inner = "IssuerAssignedID"},
    {.element = "ReceivingAdviceReferencedDocument",
     .member = &Invoice::receiving_advice_reference,
     .inner = "IssuerAssignedID"},
};
inline constexpr Leaf<Delivery> ship_to_leaves[] = {
    {.element = "Name", .member = &Delivery::party_name},
};

// The first of each; a contact's other children go unreported.
inline constexpr Leaf<Contact> contact_leaves[] = {
    {.element = "PersonName", .member = &Contact::name},
    {.element = "TelephoneUniversalCommunication", .member = &Contact::phone, .inner = "CompleteNumber"},
    {.element = "EmailURIUniversalCommunication", .member = &Contact::email, .inner = "URIID"},
};
// BT-33 has no buyer counterpart
inline constexpr Leaf<Party> seller_leaves[] = {
    {.element = "Name", .member = &Party::name},
    {.element = "Description", .member = &Party::additional_legal_information},
};
inline constexpr Leaf<Party> buyer_leaves[] = {
    {.element = "Name", .member = &Party::name},
};
inline constexpr Leaf<PostalAddress> address_leaves[] = {
    {.element = "PostcodeCode", .member = &PostalAddress::post_code},
    {.element = "LineOne", .member = &PostalAddress::line1},
    {.element = "LineTwo", .member = &PostalAddress::line2},
    {.element = "LineThree", .member = &PostalAddress::line3},
    {.element = "CityName", .member = &PostalAddress::city},
    // present even when empty: the rules tell empty from absent
    {.element = "CountryID", .member = &PostalAddress::country, .form = Form::code},
    {.element = "CountrySubDivisionName", .member = &PostalAddress::subdivision},
};

}  // namespace belvarn_formats::cii
