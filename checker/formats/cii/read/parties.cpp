/*
 * Turns a trade party element, seller or buyer, into a Party by walking its children in document
 * order. Each child is first offered to a table of simple leaves chosen by role, then to the
 * branches for composite children, and what neither takes is recorded as not mapped. Identifiers
 * accumulate, whereas a repeated contact, address or legal organization replaces the earlier one
 * whole.
 */
#include "formats/cii/leaves.hpp"
#include "formats/cii/read/read.hpp"

#include <algorithm>
#include <span>

namespace belvarn_formats::cii::read {
namespace {

using namespace belvarn::invoice;

// VA marks the VAT identifier (BT-31, BT-48); every other scheme, or none, is a tax registration.
void read_tax_registration(Party& party, Node registration) {
    const Node id = xml::kid(registration, "ID");
    // Without an ID, values from an earlier registration stay as they are.
    if (!id) return;
    const auto attrs = xml::attributes(id);
    const auto scheme = std::ranges::find(attrs, std::string_view("schemeID"), &xml::Attribute::name);
    // The match is exact, so "va" or " VA" counts as a tax registration.
    if (scheme != attrs.end() && scheme->value == "VA") {
        party.vat_identifier = xml::text(id);
    } else {
        party.tax_registration = xml::text(id);
    }
}

using record::Leaf;

Contact read_contact(Node contact) {
    Contact c;
    record::read_first(contact, contact_leaves, c);
    // The department serves as the name only when no person is named.
    if (!c.name) c.name = xml::child_text(contact, "DepartmentName");
    return c;
}

std::optional<belvarn::identifier::Identifier> identifier_of(Node element) {
    // Assigning this nullopt clears a value set by an earlier element.
    if (!element) return std::nullopt;
    return identifier(element);
}

}  // namespace

Party Reader::party(Node element, bool is_seller) {
    Party party;
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        // The table must come first, or the final else would report each simple leaf as not
        // mapped.
        if (record::read_leaf(is_seller ? std::span<const Leaf<Party>>(seller_leaves) : buyer_leaves, child, party)) {
            continue;
        }
        if (n == "ID" || n == "GlobalID") {
            party.identifiers.push_back(identifier(child));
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
            record.not_mapped("TradeParty", child);
        }
    }
    return party;
}

PostalAddress Reader::address(Node element) {
    PostalAddress address;
    record::read_leaves(record, element, address_leaves, address, "PostalTradeAddress");
    return address;
}

}  // namespace belvarn_formats::cii::read
