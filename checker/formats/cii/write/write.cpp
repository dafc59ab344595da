// The document: root, context, exchanged document, the trade transaction with its header
// agreement and delivery, and the steps the settlement and the lines share.

#include "formats/cii/write/write.hpp"

#include "core/codes/codes.hpp"
#include "core/codes/generated/credit_note_type.hpp"
#include "formats/cii/leaves.hpp"
#include "formats/record/record.hpp"
#include "formats/xml/term.hpp"
#include "formats/xml/xml.hpp"

#include <cstdio>
#include <span>
#include <string>
#include <utility>

namespace belvarn_formats::cii::write {
namespace {

using namespace belvarn::invoice;
using report::Entry;
using report::Kind;

// Every record::write_leaves call here passes these prefixes, so whatever the leaf tables describe
// comes out in ram:. Elements in rsm: or udt: have to be written by hand, as dated and
// charge_indicator do.
constexpr record::Prefixes ram{.group = "ram:", .leaf = "ram:"};

// CCYYMMDD
std::string date_text(const belvarn::invoice::Date& d) {
    // The zero padding keeps the parts at fixed places: 5 March 2024 becomes 20240305, where
    // unpadded numbers would give 202435.
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", static_cast<int>(d.year),
                                static_cast<unsigned>(d.month), static_cast<unsigned>(d.day));
    // snprintf returns the length without the terminating NUL, or a negative number on failure,
    // which becomes an empty text.
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}


// `rule` is the model rule that reports the same absence, so a reader can tie the schema entry to
// it and not take the two for separate problems.
std::string absent_required(std::string_view rule) {
    return "absent, and D16B requires it: the document is not schema-valid (" + std::string(rule) +
           " reports the absence on the model)";
}

// Only records the entry and adds nothing to the tree: the element stays absent and no placeholder
// is invented for it.
void required_in_document(Xml& x, std::string_view element, std::string_view term, std::string_view rule) {
    x.entries.push_back(
        Entry::make(Kind::schema, "rsm:ExchangedDocument/" + std::string(element), absent_required(rule))
            .with_term(term));
}

void note(Xml& x, const InvoiceNote& n) {
    x.group("ram:IncludedNote", [&](Xml& t) {
        t.leaf("ram:Content", n.note.value_or(std::string{}));
        if (n.subject_code) t.leaf("ram:SubjectCode", *n.subject_code);
    });
    // The empty text is the writer's and not the model's, so it is recorded. A note with only the
    // subject code AAI gives an empty Content, the SubjectCode AAI and one derived entry; the
    // entry carries no index of the note.
    if (!n.note) {
        x.entries.push_back(Entry::make(Kind::derived, "rsm:ExchangedDocument/ram:IncludedNote/ram:Content",
                                        "absent while BT-21 is present, and D16B requires the element: written empty")
                                .with_term("BG-1/BT-22"));
    }
}

void exchanged_document(Xml& x, const Invoice& invoice) {
    x.group_required("rsm:ExchangedDocument", [&](Xml& t) {
        // The table covers the plain texts such as number and type code. The date needs a nested
        // element with a format attribute, and notes repeat, so both are written outside it.
        record::write_leaves(t, ram, document_leaves, invoice);
        if (invoice.issue_date) dated(t, "ram:IssueDateTime", *invoice.issue_date);
        for (const auto& n : invoice.notes) note(t, n);
    });
}

// CII has one root for both kinds: a credit note is known by its type code alone.
void credit_note_kind(Xml& x, const Invoice& invoice) {
    if (invoice.kind != DocumentKind::CreditNote) return;
    // A missing BT-3 falls through to the entry just as a code outside the list does. 381 returns
    // here, 380 is reported with its value, and no code is reported without one.
    if (invoice.type_code &&
        belvarn::codes::contains(belvarn::codes::generated::CREDIT_NOTE_TYPE_CODES, *invoice.type_code)) {
        return;
    }
    // Dropped is the model's kind, not the code: exchanged_document has already written BT-3 as it
    // stands.
    auto e = Entry::make(Kind::dropped, "rsm:ExchangedDocument/ram:TypeCode",
                         "the document is a credit note and BT-3 is not a UNTDID 1001 credit-note code \u2014 CII "
                         "carries the distinction in BT-3 alone, so it reads back as an invoice (BR-CL-01 reports "
                         "the same disagreement on the model)")
                 .with_term("BT-3");
    if (invoice.type_code) e.with_value(*invoice.type_code);
    x.entries.push_back(std::move(e));
}

// The extension groups CII does not write: one entry per group, one per advance payment.
void extensions(Xml& x, const Invoice& invoice) {
    const auto& ext = invoice.extensions;
    // Tested once for the whole group, so two sub invoice lines still give one entry.
    if (!ext.sub_invoice_lines.empty()) {
        x.entries.push_back(Entry::make(Kind::dropped, "ram:IncludedSupplyChainTradeLineItem",
                                        "XRechnung does not support sub invoice lines in CII at all "
                                        "(ram:ParentLineID is forbidden), so they are not written")
                                .with_term("BG-DEX-01")
                                .with_rule("BR-DEX-15")
                                .with_hint("UBL carries them; write UBL"));
    }
    if (!ext.third_party_payments.empty()) {
        x.entries.push_back(Entry::make(Kind::dropped, "ram:ApplicableHeaderTradeSettlement",
                                        "the CII binding does not write this XRechnung Extension group yet")
                                .with_term("BG-DEX-09")
                                .with_hint("UBL carries it; write UBL"));
    }
    // Only the count is passed on, and the entries name the payments by position: two payments
    // give BG-X-45[0] and BG-X-45[1].
    record::drop_advance_payments(x, "CII", "ram:ApplicableHeaderTradeSettlement", ext.advance_payments.size());
}

// `scheme` is VA for a VAT identifier and FC for a tax registration. The groups are otherwise
// alike, so schemeID alone tells a reader which one it has.
void tax_registration(Xml& x, std::string_view id, std::string_view scheme) {
    x.group("ram:SpecifiedTaxRegistration", [&](Xml& t) { t.leaf("ram:ID", {{"schemeID", scheme}}, id); });
}

// The model holds one text for the project while the group has an ID and a Name, so the text fills
// both: P1 gives ID P1 and Name P1.
void procuring_project(Xml& x, const std::optional<DocumentReference>& project) {
    if (!project) return;
    x.group("ram:SpecifiedProcuringProject", [&](Xml& t) {
        t.leaf("ram:ID", *project);
        t.leaf("ram:Name", *project);
    });
}

// Attachments, the tender reference and the object identifier all use
// ram:AdditionalReferencedDocument. The type code keeps them apart: 916, 50 and 130 in that order.
void tender(Xml& x, const std::optional<DocumentReference>& reference) {
    if (!reference) return;
    x.group("ram:AdditionalReferencedDocument", [&](Xml& t) {
        t.leaf("ram:IssuerAssignedID", *reference);
        t.leaf("ram:TypeCode", "50");
    });
}

void tax_representative(Xml& x, const TaxRepresentative& r) {
    x.group("ram:SellerTaxRepresentativeTradeParty", [&](Xml& t) {
        if (r.name) t.leaf("ram:Name", *r.name);
        // No presence test is needed: an address without fields leaves no element behind.
        address(t, "ram:PostalTradeAddress", r.address);
        if (r.vat_identifier) tax_registration(t, *r.vat_identifier, "VA");
    });
}

}  // namespace

// `date_element` is a parameter because not every date sits in a DateTimeString; the tax point
// date has a DateString. Format 102 promises CCYYMMDD, so it and date_text must change together.
void dated(Xml& x, std::string_view name, std::string_view date_element, const belvarn::invoice::Date& date) {
    x.group(name, [&](Xml& t) { t.leaf(date_element, {{"format", "102"}}, date_text(date)); });
}

void period(Xml& x, std::string_view name, const Period& p, std::string_view term) {
    // One date is enough to write the group. `term` comes from the caller because the header's
    // period and a line's period share this step and must be told apart in the entries, as BG-14
    // and BG-25[1]/BG-26.
    if (!p.start && !p.end) {
        x.entries.push_back(Entry::make(Kind::dropped, std::string(name),
                                        "present with neither a start nor an end date, which this element cannot "
                                        "express (BR-CO-19 / BR-CO-20 report it on the model)")
                                .with_term(term));
        return;
    }
    x.group(name, [&](Xml& t) {
        if (p.start) dated(t, "ram:StartDateTime", *p.start);
        if (p.end) dated(t, "ram:EndDateTime", *p.end);
    });
}

void address(Xml& x, std::string_view name, const PostalAddress& a) {
    x.group(name, [&](Xml& t) { record::write_leaves(t, ram, address_leaves, a); });
}

void doc_ref(Xml& x, std::string_view name, std::string_view reference) {
    x.group(name, [&](Xml& t) { t.leaf("ram:IssuerAssignedID", reference); });
}

void ident(Xml& x, std::string_view name, const Identifier& id) {
    // Without a scheme the attribute is left out altogether, not written empty.
    if (id.scheme) x.leaf(name, {{"schemeID", *id.scheme}}, id.content);
    else x.leaf(name, id.content);
}

void party_id(Xml& x, const Identifier& id) {
    if (id.scheme) ident(x, "ram:GlobalID", id);
    else x.leaf("ram:ID", id.content);
}

// Seller and buyer share all of this; `seller` does no more than pick the leaf table.
void party(Xml& x, std::string_view name, const Party& p, bool seller) {
    x.group(name, [&](Xml& t) {
        for (const auto& id : p.identifiers) party_id(t, id);
        // The explicit span gives both arms of the conditional one type, since two different
        // arrays would not convert to each other. The seller's table writes the additional legal
        // information as Description, the buyer's does not.
        record::write_leaves(t, ram, seller ? std::span<const record::Leaf<Party>>(seller_leaves) : buyer_leaves, p);
        if (p.legal_registration || p.trading_name) {
            t.group("ram:SpecifiedLegalOrganization", [&](Xml& o) {
                // ident and not party_id: a registration with a scheme must stay a ram:ID with
                // schemeID and not turn into a ram:GlobalID.
                if (p.legal_registration) ident(o, "ram:ID", *p.legal_registration);
                if (p.trading_name) o.leaf("ram:TradingBusinessName", *p.trading_name);
            });
        }
        t.group("ram:DefinedTradeContact", [&](Xml& c) { record::write_leaves(c, ram, contact_leaves, p.contact); });
        address(t, "ram:PostalTradeAddress", p.address);
        if (p.electronic_address) {
            t.group("ram:URIUniversalCommunication", [&](Xml& u) { ident(u, "ram:URIID", *p.electronic_address); });
        }
        // Both can be present and then give two sibling groups of the same name, VA first.
        if (p.vat_identifier) tax_registration(t, *p.vat_identifier, "VA");
        if (p.tax_registration) tax_registration(t, *p.tax_registration, "FC");
    });
}

void attachment(Xml& x, const SupportingDocument& document) {
    x.group("ram:AdditionalReferencedDocument", [&](Xml& t) {
        t.leaf("ram:IssuerAssignedID", document.reference);
        if (document.uri) t.leaf("ram:URIID", *document.uri);
        t.leaf("ram:TypeCode", "916");
        if (document.description) t.leaf("ram:Name", *document.description);
        // The bytes are embedded as base64, so the content abc is written as YWJj. A document with
        // only a link has no such element but keeps the type code 916.
        if (const auto& a = document.attachment) {
            t.leaf("ram:AttachmentBinaryObject", {{"mimeCode", a->mime_code}, {"filename", a->filename}},
                   xml::base64(a->content));
        }
    });
}

void agreement(Xml& x, const Invoice& invoice) {
    x.group_required("ram:ApplicableHeaderTradeAgreement", [&](Xml& t) {
        // the project's row gets a name beside its ID below
        record::write_leaves(t, ram, std::span(agreement_leaves).first(std::size(agreement_leaves) - 1), invoice);
        party(t, "ram:SellerTradeParty", invoice.seller, true);
        party(t, "ram:BuyerTradeParty", invoice.buyer, false);
        if (invoice.tax_representative) tax_representative(t, *invoice.tax_representative);
        for (const auto& document : invoice.attachments) attachment(t, document);
        tender(t, invoice.tender_reference);
        // The scheme goes into an element of its own, ReferenceTypeCode, and not into a schemeID
        // attribute, which is why ident is not used.
        if (const auto& object = invoice.object_identifier) {
            t.group("ram:AdditionalReferencedDocument", [&](Xml& d) {
                d.leaf("ram:IssuerAssignedID", object->content);
                d.leaf("ram:TypeCode", "130");
                if (object->scheme) d.leaf("ram:ReferenceTypeCode", *object->scheme);
            });
        }
        procuring_project(t, invoice.project_reference);
    });
}
// Guards the first(size - 1) in agreement. With another leaf appended after the project, that leaf
// would go unwritten and the table would write the project a second time, beside
// procuring_project.
static_assert(agreement_leaves[std::size(agreement_leaves) - 1].member == &Invoice::project_reference);

void delivery(Xml& x, const Invoice& invoice) {
    x.group_required("ram:ApplicableHeaderTradeDelivery", [&](Xml& t) {
        if (const auto& d = invoice.delivery) {
            // A delivery that holds only a date must not produce a ship-to party, so one of the
            // three party fields has to be there.
            if (d->party_name || d->location || d->address) {
                t.group("ram:ShipToTradeParty", [&](Xml& p) {
                    if (d->location) party_id(p, *d->location);
                    record::write_leaves(p, ram, ship_to_leaves, *d);
                    if (d->address) address(p, "ram:PostalTradeAddress", *d->address);
                });
            }
            if (d->date) {
                t.group("ram:ActualDeliverySupplyChainEvent",
                        [&](Xml& e) { dated(e, "ram:OccurrenceDateTime", *d->date); });
            }
        }
        // Outside the test for invoice.delivery, because these leaves are read from the invoice
        // itself and are due even when it has no delivery.
        record::write_leaves(t, ram, delivery_leaves, invoice);
    });
}

// Allowances and charges use the same element, so this flag is what separates them: false reduces
// the amount, true adds to it.
void charge_indicator(Xml& x, bool charge) {
    x.group("ram:ChargeIndicator", [&](Xml& t) { t.leaf("udt:Indicator", charge ? "true" : "false"); });
}

xml::Written write(const Invoice& invoice) {
    Xml x("rsm:CrossIndustryInvoice",
          {
              {"xmlns:rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
              {"xmlns:ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
              {"xmlns:udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
              {"xmlns:qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100"},
          },
          RULES);
    x.group_required("rsm:ExchangedDocumentContext",
                     [&](Xml& t) { record::write_leaves(t, ram, context_leaves, invoice); });
    // Entries are appended as the steps run, so the order of the calls from here on is the order
    // in which a caller reads them.
    if (!invoice.number) required_in_document(x, "ram:ID", "BT-1", "BR-02");
    if (!invoice.issue_date) required_in_document(x, "ram:IssueDateTime", "BT-2", "BR-03");
    exchanged_document(x, invoice);
    credit_note_kind(x, invoice);
    extensions(x, invoice);
    // A view into the invoice's own string, valid because `invoice` outlives the tree. An absent
    // BT-5 becomes an empty view, the form settlement expects.
    const std::string_view currency = invoice.currency ? std::string_view(*invoice.currency) : std::string_view{};
    x.group_required("rsm:SupplyChainTradeTransaction", [&](Xml& t) {
        for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
            // The index goes along because a line does not know its own position, and entries need
            // it to name the line, as in BG-25[1].
            t.group("ram:IncludedSupplyChainTradeLineItem", [&](Xml& l) { line(l, invoice.lines[i], i); });
        }
        agreement(t, invoice);
        delivery(t, invoice);
        settlement(t, invoice, currency);
    });
    // Gives up the tree, so `x` must not be used after this. The result carries the rendered text
    // together with the entries collected on the way.
    return std::move(x).finish();
}

}  // namespace belvarn_formats::cii::write
