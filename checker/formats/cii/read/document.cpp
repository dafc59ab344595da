// The whole document: context, exchanged document, header agreement and delivery; the
// lines, parties and settlement have readers of their own.

#include "core/codes/codes.hpp"
#include "core/codes/generated/credit_note_type.hpp"
#include "formats/cii/leaves.hpp"
#include "formats/cii/read/read.hpp"

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace belvarn_formats::cii::read {
namespace {

using namespace belvarn::invoice;
using report::Kind;

constexpr std::string_view summation_below_transaction =
    "/ApplicableHeaderTradeSettlement/SpecifiedTradeSettlementHeaderMonetarySummation";

using record::Leaf;

constexpr Leaf<InvoiceNote> note_leaves[] = {
    {.element = "SubjectCode", .member = &InvoiceNote::subject_code},
    {.element = "Content", .member = &InvoiceNote::note},
};

void note(Reader& reader, Invoice& invoice, Node element) {
    for (const Node child : xml::kids(element)) {
        if (!record::listed(note_leaves, xml::name(child))) reader.record.not_mapped("IncludedNote", child);
    }
    // the first of each, appended even when both are absent
    InvoiceNote read{};
    record::read_first(element, note_leaves, read);
    invoice.notes.push_back(std::move(read));
}

void exchanged_document(Reader& reader, Invoice& invoice, Node document) {
    for (const Node child : xml::kids(document)) {
        const std::string_view name = xml::name(child);
        if (record::read_leaf(document_leaves, child, invoice)) continue;
        if (name == "IssueDateTime") {
            invoice.issue_date = reader.date(document, "IssueDateTime");
        } else if (name == "IncludedNote") {
            note(reader, invoice, child);
        } else {
            reader.record.not_mapped("ExchangedDocument", child);
        }
    }
}

// BT-17 (50), BT-18 (130) or a supporting document (916), told apart by the type code.
void referenced_document(Reader& reader, Invoice& invoice, Node document) {
    constexpr std::string_view type_path = "ApplicableHeaderTradeAgreement/AdditionalReferencedDocument/TypeCode";
    const std::size_t n = invoice.attachments.size();
    std::string id = xml::child_text(document, "IssuerAssignedID").value_or("");
    const auto type = xml::child_text(document, "TypeCode");
    if (!type) {
        reader.record.entries.push_back(
            Entry::make(Kind::unmapped, type_path,
                        "no type code; which of BT-17 (50), BT-18 (130) or BG-24 (916) this is cannot be told; "
                        "not read")
                .with_term(indexed("BG-24", n)));
        return;
    }
    if (*type != "50" && *type != "130" && *type != "916") {
        reader.record.entries.push_back(Entry::make(Kind::unmapped, type_path,
                                                    "a type code the CII binding does not define; which of BT-17 (50), "
                                                    "BT-18 (130) or BG-24 (916) this is cannot be told; not read")
                                            .with_term(indexed("BG-24", n))
                                            .with_value(*type));
        return;
    }

    if (id.empty()) {
        const std::string group = indexed("BG-24", n);
        const Term term = *type == "50"    ? Term{"", "BT-17"}
                          : *type == "130" ? Term{"", "BT-18"}
                                           : Term{group, "BT-122"};
        reader.record.missing_at(xml::path_of(document), term, "the referenced document's identifier");
    }

    if (*type == "50") {
        invoice.tender_reference = std::move(id);
    } else if (*type == "130") {
        invoice.object_identifier =
            Identifier{.content = std::move(id), .scheme = xml::child_text(document, "ReferenceTypeCode")};
    } else {
        SupportingDocument supporting{.reference = std::move(id),
                                      .description = xml::child_text(document, "Name"),
                                      .uri = xml::child_text(document, "URIID")};
        if (const Node binary = xml::kid(document, "AttachmentBinaryObject")) {
            constexpr std::string_view path = "AdditionalReferencedDocument/AttachmentBinaryObject";
            std::string storage;
            auto content = xml::decode_base64(xml::text(binary, storage).value_or(""));
            if (!content) {
                reader.record.entries.push_back(
                    Entry::make(Kind::malformed, path, content.error()).with_term("BT-125"));
            } else {
                auto attachment =
                    Attachment::make(std::move(*content), std::string(xml::attribute(binary, "mimeCode").value_or("")),
                                     std::string(xml::attribute(binary, "filename").value_or("")));
                if (attachment) {
                    supporting.attachment = std::move(*attachment);
                } else {
                    reader.record.entries.push_back(
                        Entry::make(Kind::malformed, path, to_string(attachment.error())).with_term("BT-125"));
                }
            }
        }
        invoice.attachments.push_back(std::move(supporting));
    }
}

TaxRepresentative tax_representative(Reader& reader, Node party) {
    TaxRepresentative representative{.name = xml::child_text(party, "Name")};
    for (const Node registration : xml::kids(party)) {
        if (xml::name(registration) != "SpecifiedTaxRegistration") continue;
        const Node id = xml::kid(registration, "ID");
        if (id && xml::attribute(id, "schemeID") == "VA") {
            representative.vat_identifier = xml::text(id).value_or("");
            break;
        }
    }
    if (const Node address = xml::kid(party, "PostalTradeAddress")) representative.address = reader.address(address);
    return representative;
}

void agreement(Reader& reader, Invoice& invoice, Node element) {
    for (const Node child : xml::kids(element)) {
        const std::string_view name = xml::name(child);
        if (record::read_leaf(agreement_leaves, child, invoice)) continue;
        if (name == "SellerTradeParty") {
            invoice.seller = reader.party(child, true);
        } else if (name == "BuyerTradeParty") {
            invoice.buyer = reader.party(child, false);
        } else if (name == "SellerTaxRepresentativeTradeParty") {
            invoice.tax_representative = tax_representative(reader, child);
        } else if (name == "AdditionalReferencedDocument") {
            referenced_document(reader, invoice, child);
        } else {
            reader.record.not_mapped("ApplicableHeaderTradeAgreement", child);
        }
    }
}

// The ship-to fields; true when a recognised child was met, whatever its value.
bool ship_to(Reader& reader, Delivery& delivery, Node party) {
    bool seen = false;
    for (const Node child : xml::kids(party)) {
        const std::string_view name = xml::name(child);
        if (record::read_leaf(ship_to_leaves, child, delivery)) {
            // a name alone is a ship-to party
        } else if (name == "ID" || name == "GlobalID") {
            delivery.location = identifier(child);
        } else if (name == "PostalTradeAddress") {
            delivery.address = reader.address(child);
        } else {
            reader.record.not_mapped("ShipToTradeParty", child);
            continue;
        }
        seen = true;
    }
    return seen;
}

void delivery(Reader& reader, Invoice& invoice, Node element) {
    Delivery group{};
    bool seen = false;
    for (const Node child : xml::kids(element)) {
        const std::string_view name = xml::name(child);
        if (record::read_leaf(delivery_leaves, child, invoice)) continue;
        if (name == "ShipToTradeParty") {
            seen = ship_to(reader, group, child) || seen;
        } else if (name == "ActualDeliverySupplyChainEvent") {
            group.date = reader.date(child, "OccurrenceDateTime");
            seen = seen || group.date.has_value();
        } else {
            reader.record.not_mapped("ApplicableHeaderTradeDelivery", child);
        }
    }
    // the two advice references are invoice fields and stay either way
    if (seen) invoice.delivery = std::move(group);
}

void transaction(Reader& reader, Invoice& invoice, Node element) {
    // sized once: a growing vector of many lines would hold its old and its new copy at once
    invoice.lines.reserve(invoice.lines.size() + xml::count_kids(element, {"IncludedSupplyChainTradeLineItem"}));
    for (const Node child : xml::kids(element)) {
        const std::string_view name = xml::name(child);
        if (name == "IncludedSupplyChainTradeLineItem") {
            invoice.lines.push_back(reader.line(child, invoice.lines.size()));
        } else if (name == "ApplicableHeaderTradeAgreement") {
            agreement(reader, invoice, child);
        } else if (name == "ApplicableHeaderTradeDelivery") {
            delivery(reader, invoice, child);
        } else if (name == "ApplicableHeaderTradeSettlement") {
            reader.settlement(invoice, child);
        } else {
            reader.record.not_mapped("SupplyChainTradeTransaction", child);
        }
    }
    if (!xml::kid(element, "ApplicableHeaderTradeSettlement")) {
        record::missing_totals(reader.record, xml::path_of(element) + std::string(summation_below_transaction));
    }
}

}  // namespace

Invoice Reader::read(Node root) {
    // before any child: lines ahead of the settlement still compare their amounts with BT-5
    record.specification_id = xml::child_text(
        xml::kid(xml::kid(root, "ExchangedDocumentContext"), "GuidelineSpecifiedDocumentContextParameter"), "ID");
    record.invoice_currency =
        xml::child_text(xml::kid(xml::kid(root, "SupplyChainTradeTransaction"), "ApplicableHeaderTradeSettlement"),
                        "InvoiceCurrencyCode");

    Invoice invoice{};
    for (const Node child : xml::kids(root)) {
        const std::string_view name = xml::name(child);
        if (name == "ExchangedDocumentContext") {
            record::read_leaves(record, child, context_leaves, invoice, "ExchangedDocumentContext");
        } else if (name == "ExchangedDocument") {
            exchanged_document(*this, invoice, child);
        } else if (name == "SupplyChainTradeTransaction") {
            transaction(*this, invoice, child);
        } else {
            record.not_mapped("CrossIndustryInvoice", child);
        }
    }
    if (!xml::kid(root, "SupplyChainTradeTransaction")) {
        record::missing_totals(
            record, xml::path_of(root) + "/SupplyChainTradeTransaction" + std::string(summation_below_transaction));
    }

    // nothing else depends on the kind: amounts keep the signs the document gives them
    if (invoice.type_code && belvarn::codes::contains(belvarn::codes::generated::CREDIT_NOTE_TYPE_CODES, *invoice.type_code)) {
        invoice.kind = DocumentKind::CreditNote;
    }
    return invoice;
}

}  // namespace belvarn_formats::cii::read
