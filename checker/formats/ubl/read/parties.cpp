// Parties, addresses, payee, tax representative, delivery and periods. One party
// reader serves every party element; payee and tax representative are cut from it.

#include "core/text/text.hpp"
#include "formats/ubl/leaves.hpp"
#include "formats/ubl/read/read.hpp"

#include <utility>

namespace belvarn_formats::ubl::read {
namespace {

using namespace belvarn::invoice;
using record::Leaf;
using report::Kind;

// The name, or the trading name when there is none.
std::optional<std::string> name_or_trading_name(const Party& party) {
    return party.name ? party.name : party.trading_name;
}

}  // namespace

// Walks the children in document order. The leaf table is asked first, so a child it takes does
// not reach the name tests below; a child known to neither is reported under the fixed label
// Party, whichever element is being read. Identifiers are collected, while a repeated element of
// another kind usually writes over what the earlier one set.
Party Reader::party(Node party_element) {
    Party party;
    for (const Node child : xml::kids(party_element)) {
        const std::string_view n = xml::name(child);
        if (record::read_leaf(party_leaves, child, party)) continue;
        if (n == "PartyIdentification") {
            if (const Node id = xml::kid(child, "ID")) party.identifiers.push_back(identifier(id));
        } else if (n == "PartyLegalEntity") {
            // The name and the legal form are assigned just when text was found, so a second
            // PartyLegalEntity with a blank RegistrationName keeps the first name. The CompanyID
            // below differs: its mere presence sets legal_registration, even to an empty
            // identifier.
            if (auto name = xml::child_text(child, "RegistrationName")) party.name = std::move(name);
            if (auto form = xml::child_text(child, "CompanyLegalForm")) {
                party.additional_legal_information = std::move(form);
            }
            if (const Node id = xml::kid(child, "CompanyID")) party.legal_registration = identifier(id);
        } else if (n == "EndpointID") {
            party.electronic_address = identifier(child);
        } else if (n == "PostalAddress") {
            party.address = address(child);
        } else if (n == "PartyTaxScheme") {
            const auto scheme = xml::child_text(xml::kid(child, "TaxScheme"), "ID");
            auto id = xml::child_text(child, "CompanyID");
            // Without a TaxScheme, or with a blank ID in it, the CompanyID fits neither field, so
            // it is kept as the value of the entry.
            if (!scheme) {
                Entry e = Entry::make(Kind::unmapped, "Party/PartyTaxScheme/TaxScheme",
                                      "a party tax scheme without a scheme identifier is neither the VAT identifier "
                                      "nor the tax registration identifier; not mapped");
                if (id) e.with_value(*id);
                record.entries.push_back(std::move(e));
            } else if (belvarn::text::ascii_iequals(belvarn::text::trim(*scheme), "VAT")) {
                // The whole optional is moved, so the last VAT scheme decides: DE1 then DE2 gives
                // DE2, and a later VAT scheme without a CompanyID clears the identifier.
                party.vat_identifier = std::move(id);
            } else {
                party.tax_registration = std::move(id);
            }
        } else if (n == "Contact") {
            record::read_first(child, contact_leaves, party.contact);
        } else {
            record.not_mapped("Party", child);
        }
    }
    return party;
}

belvarn::invoice::PostalAddress Reader::address(Node address_element) {
    belvarn::invoice::PostalAddress a;
    record::read_leaves(record, address_element, address_leaves, a, "PostalAddress");
    return a;
}

belvarn::invoice::Period Reader::period(Node period_element) {
    // This loop takes no values; it reports children that have no place in Period. DescriptionCode
    // passes without an entry, though it is not read here.
    for (const Node child : xml::kids(period_element)) {
        const std::string_view n = xml::name(child);
        if (n != "StartDate" && n != "EndDate" && n != "DescriptionCode") record.not_mapped("InvoicePeriod", child);
    }
    return belvarn::invoice::Period{
        .start = date(period_element, "StartDate"),
        .end = date(period_element, "EndDate"),
    };
}

void Reader::payee(Invoice& invoice, Node element) {
    // The party's children may sit in a nested Party or directly under the payee element; both
    // forms are accepted.
    const Node inner = xml::kid(element, "Party");
    Party p = party(inner ? inner : element);
    // The name is copied out of p before the moves. front() needs a non-empty list, hence the
    // test. Further identifiers, the address and the tax identifiers are dropped without an entry.
    invoice.payee = belvarn::invoice::Payee{
        .name = name_or_trading_name(p),
        .identifier = p.identifiers.empty() ? std::nullopt : std::optional(std::move(p.identifiers.front())),
        .legal_registration = std::move(p.legal_registration),
    };
}

void Reader::tax_representative(Invoice& invoice, Node element) {
    Party p = party(element);
    // TaxRepresentative has no field for this registration; without the entry its value would
    // vanish with p.
    if (p.tax_registration) {
        record.entries.push_back(
            Entry::make(Kind::unmapped, "TaxRepresentativeParty/PartyTaxScheme",
                        "a tax registration under a scheme other than VAT; BG-11 holds only the VAT "
                        "identifier (BT-63); not mapped")
                .with_term("BG-11")
                .with_value(*p.tax_registration));
    }
    invoice.tax_representative = belvarn::invoice::TaxRepresentative{
        .name = name_or_trading_name(p),
        .vat_identifier = std::move(p.vat_identifier),
        .address = std::move(p.address),
    };
}

void Reader::delivery(Invoice& invoice, Node element) {
    belvarn::invoice::Delivery d;
    for (const Node child : xml::kids(element)) {
        const std::string_view n = xml::name(child);
        if (record::read_leaf(delivery_leaves, child, d)) continue;
        if (n == "ActualDeliveryDate") {
            d.date = date(element, "ActualDeliveryDate");
        } else if (n == "DeliveryLocation") {
            if (const Node id = xml::kid(child, "ID")) d.location = identifier(id);
            if (const Node a = xml::kid(child, "Address")) d.address = address(a);
        } else {
            record.not_mapped("Delivery", child);
        }
    }
    // d started out empty, so a second Delivery replaces the first whole, including fields the
    // second does not carry.
    invoice.delivery = std::move(d);
}

}  // namespace belvarn_formats::ubl::read
