#include "formats/cii/read/read.hpp"

#include <algorithm>

namespace belvarn_formats::cii::read {
namespace {

using belvarn::invoice::Contact;
using belvarn::invoice::Party;
using belvarn::invoice::PostalAddress;

// VA marks the VAT identifier (BT-31, BT-48); every other scheme, or none, is a tax registration.
void read_tax_registration(Party& party, Node registration) {
    const Node id = xml::kid(registration, "ID");
    if (!id) return;
    const auto attrs = xml::attributes(id);
    const auto scheme = std::ranges::find(attrs, std::string_view("schemeID"), &xml::Attribute::name);
    if (scheme != attrs.end() && scheme->value == "VA") {
        party.vat_identifier = xml::text(id);
    } else {
        party.tax_registration = xml::text(id);
    }
}

Contact read_contact(Node contact) {
    Contact c;
    c.name = xml::child_text(contact, "PersonName");
    if (!c.name) c.name = xml::child_text(contact, "DepartmentName");
    c.phone = xml::child_text(xml::kid(contact, "TelephoneUniversalCommunication"), "CompleteNumber");
    c.email = xml::child_text(xml::kid(contact, "EmailURIUniversalCommunication"), "URIID");
    return c;
}

std::optional<belvarn::identifier::Identifier> identifier_of(Node element) {
    if (!element) return std::nullopt;
    return identifier(element);
}

}  // namespace

Party Reader::party(Node element, bool is_seller) {
    Party party;
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (n == "ID" || n == "GlobalID") {
            party.identifiers.push_back(identifier(child));
        } else if (n == "Name") {
            party.name = xml::text(child);
        } else if (n == "Description" && is_seller) {  // BT-33 has no buyer counterpart
            party.additional_legal_information = xml::text(child);
        } else if (n == "SpecifiedLegalOrganization") {
            party.legal_registration = identifier_of(xml::kid(child, "ID"));
            party.trading_name = xml::child_text(child, "TradingBusinessName");
        } else if (n == "SpecifiedTaxRegistration") {
            read_tax_registration(party, child);
        } else if (n == "URIUniversalCommunication") {
            party.electronic_address = identifier_of(xml::kid(child, "URIID"));
        } else if (n == "DefinedTradeContact") {
            party.contact = read_contact(child);
        } else if (n == "PostalTradeAddress") {
            party.address = address(child);
        } else {
            unlisted("TradeParty", child);
        }
    }
    return party;
}

PostalAddress Reader::address(Node element) {
    PostalAddress address;
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (n == "PostcodeCode") {
            address.post_code = xml::text(child);
        } else if (n == "LineOne") {
            address.line1 = xml::text(child);
        } else if (n == "LineTwo") {
            address.line2 = xml::text(child);
        } else if (n == "LineThree") {
            address.line3 = xml::text(child);
        } else if (n == "CityName") {
            address.city = xml::text(child);
        } else if (n == "CountryID") {  // present even when empty: the rules tell empty from absent
            address.country = xml::text(child).value_or(std::string{});
        } else if (n == "CountrySubDivisionName") {
            address.subdivision = xml::text(child);
        } else {
            unlisted("PostalTradeAddress", child);
        }
    }
    return address;
}

}  // namespace belvarn_formats::cii::read
