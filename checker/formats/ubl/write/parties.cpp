// The document-level aggregates: parties and addresses, payee, tax representative,
// delivery, payment means, document allowances and charges, tax categories, periods
// and document references.

#include "core/text/text.hpp"
#include "formats/record/record.hpp"
#include "formats/ubl/leaves.hpp"
#include "formats/ubl/write/write.hpp"
#include "formats/xml/xml.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace belvarn_formats::ubl::write {
namespace {

using namespace belvarn::invoice;
using report::Entry;
using report::Kind;

void party_identification(Xml& x, const Identifier& id) {
    x.group("cac:PartyIdentification", [&](Xml& t) { ident(t, "cbc:ID", id); });
}

// The scheme tells two otherwise equal groups apart: party() passes VAT for the VAT identifier and
// FC for the tax registration.
void party_tax_scheme(Xml& x, std::string_view company_id, std::string_view scheme) {
    x.group("cac:PartyTaxScheme", [&](Xml& t) {
        t.leaf("cbc:CompanyID", company_id);
        t.group("cac:TaxScheme", [&](Xml& s) { s.leaf("cbc:ID", scheme); });
    });
}

// UBL 2.1 requires a child the model has no value for: the element is written as the
// model has it, and the entry says the result is not schema-valid.
void required_child(Xml& x, std::string_view path, std::string_view term, std::string_view message) {
    x.entries.push_back(Entry::make(Kind::schema, std::string(path), std::string(message)).with_term(term));
}

// One cac:PaymentMeans: the common part, then what `details` adds. BT-82 and BT-9 go
// into the first only: UBL-SR-46 allows one payment means text in the document.
template <class F>
void one_means(Xml& x, const PaymentInstructions& p, bool first, const std::optional<Date>& due_date,
               F&& details) {
    x.group("cac:PaymentMeans", [&](Xml& t) {
        if (p.means_code) {
            // Later payment means repeat the code without the name attribute.
            if (p.means_text && first) t.leaf("cbc:PaymentMeansCode", {{"name", *p.means_text}}, *p.means_code);
            else t.leaf("cbc:PaymentMeansCode", *p.means_code);
        }
        if (due_date && first) t.term("BT-9", [&](Xml& d) { d.leaf("cbc:PaymentDueDate", to_string(*due_date)); });
        // Not tied to the first: with three transfers the same remittance text stands in all three
        // groups.
        if (p.remittance_information) t.leaf("cbc:PaymentID", *p.remittance_information);
        // Runs last because the account, card or mandate group has to follow the common elements.
        details(t);
    });
}

}  // namespace

void ident(Xml& x, std::string_view name, const Identifier& id) {
    // Sized for the two attributes below, with n counting those in use; an identifier with neither
    // is written as plain content. The views point into id and are used within this call.
    std::pair<std::string_view, std::string_view> attributes[2];
    std::size_t n = 0;
    if (id.scheme) attributes[n++] = {"schemeID", *id.scheme};
    if (id.scheme_version) attributes[n++] = {"schemeVersionID", *id.scheme_version};
    x.leaf(name, std::span(attributes, n), id.content);
}

// Returns what group_emitted reports for the outer element, so the caller can learn whether the
// party left anything in the document.
bool party(Xml& x, std::string_view name, const Party& p, const std::optional<std::string>& creditor_identifier) {
    // The role is read from the element name, so renaming the element at the caller would switch
    // off the limit on buyer identifiers.
    const bool buyer = name == "cac:AccountingCustomerParty";
    return x.group_emitted(name, [&](Xml& outer) {
        outer.group("cac:Party", [&](Xml& t) {
            if (p.electronic_address) ident(t, "cbc:EndpointID", *p.electronic_address);
            for (std::size_t k = 0; k < p.identifiers.size(); ++k) {
                const Identifier& id = p.identifiers[k];
                // A seller keeps all identifiers, a buyer just the first. With three buyer
                // identifiers, one is written and two are reported below, each with its content.
                if (k == 0 || !buyer) {
                    party_identification(t, id);
                    continue;
                }
                t.entries.push_back(Entry::make(Kind::dropped,
                                                "cac:AccountingCustomerParty/cac:Party/cac:PartyIdentification",
                                                "UBL carries one buyer identifier")
                                        .with_term("BT-46")
                                        .with_value(id.content)
                                        .with_rule("UBL-SR-16"));
            }
            // The creditor identifier becomes one more identification with scheme SEPA, unless it
            // is blank or the party already lists the same content under that scheme. The same
            // content under another scheme, or under none, does not count as a duplicate, and the
            // SEPA one is added.
            if (creditor_identifier && !belvarn::text::is_blank(*creditor_identifier) &&
                std::ranges::none_of(p.identifiers, [&](const Identifier& id) {
                    return id.scheme == "SEPA" && id.content == *creditor_identifier;
                })) {
                t.group("cac:PartyIdentification",
                        [&](Xml& i) { i.leaf("cbc:ID", {{"schemeID", "SEPA"}}, *creditor_identifier); });
            }
            // Has to come after the identifications and before the address, which is the order the
            // output needs.
            record::write_leaves(t, prefixes, party_leaves, p);
            address(t, "cac:PostalAddress", p.address);
            // Two independent groups, VAT first. A party with both identifiers gets two
            // cac:PartyTaxScheme elements.
            if (p.vat_identifier) party_tax_scheme(t, *p.vat_identifier, "VAT");
            if (p.tax_registration) party_tax_scheme(t, *p.tax_registration, "FC");
            // Opened without a check, like the contact below: a group whose lambda writes nothing
            // leaves no element, as with a buyer without contact details.
            t.group("cac:PartyLegalEntity", [&](Xml& l) {
                if (p.name) l.leaf("cbc:RegistrationName", *p.name);
                if (p.legal_registration) ident(l, "cbc:CompanyID", *p.legal_registration);
                if (p.additional_legal_information) l.leaf("cbc:CompanyLegalForm", *p.additional_legal_information);
            });
            t.group("cac:Contact", [&](Xml& c) { record::write_leaves(c, prefixes, contact_leaves, p.contact); });
        });
    });
}

void address_body(Xml& x, const PostalAddress& a) { record::write_leaves(x, prefixes, address_leaves, a); }

void address(Xml& x, std::string_view name, const PostalAddress& a) {
    x.group(name, [&](Xml& t) { address_body(t, a); });
}

// Uses cac:PartyName for the name, where party() puts the name into cac:PartyLegalEntity as the
// registration name.
void payee(Xml& x, const Payee& p) {
    x.group("cac:PayeeParty", [&](Xml& t) {
        if (p.identifier) party_identification(t, *p.identifier);
        if (p.name) t.group("cac:PartyName", [&](Xml& n) { n.leaf("cbc:Name", *p.name); });
        if (p.legal_registration) {
            t.group("cac:PartyLegalEntity", [&](Xml& l) { ident(l, "cbc:CompanyID", *p.legal_registration); });
        }
    });
}

void tax_representative(Xml& x, const TaxRepresentative& r) {
    x.group("cac:TaxRepresentativeParty", [&](Xml& t) {
        if (r.name) t.group("cac:PartyName", [&](Xml& n) { n.leaf("cbc:Name", *r.name); });
        address(t, "cac:PostalAddress", r.address);
        if (r.vat_identifier) party_tax_scheme(t, *r.vat_identifier, "VAT");
    });
}

void delivery(Xml& x, const Delivery& d) {
    x.group("cac:Delivery", [&](Xml& t) {
        if (d.date) t.leaf("cbc:ActualDeliveryDate", to_string(*d.date));
        // The location identifier and the address share one group; with neither, nothing is left
        // of it.
        t.group("cac:DeliveryLocation", [&](Xml& l) {
            if (d.location) ident(l, "cbc:ID", *d.location);
            if (d.address) address(l, "cac:Address", *d.address);
        });
        // The remaining delivery terms come from the leaf table and follow the location.
        record::write_leaves(t, prefixes, delivery_leaves, d);
    });
}

// Writes one cac:PaymentMeans for each credit transfer, or a single one for a card, a direct debit
// or no further details. Missing required terms are reported first, and the document is written
// all the same.
void payment_means(Xml& x, const PaymentInstructions& p, const std::optional<Date>& due_date) {
    // Checked once here rather than in one_means, so several transfers do not repeat the entry.
    if (!p.means_code) {
        required_child(x, "cac:PaymentMeans/cbc:PaymentMeansCode", "BT-81",
                       "absent, and UBL 2.1 requires it in cac:PaymentMeans: the document is not schema-valid "
                       "(BR-49 reports the absence on the model)");
    }
    // Yields null both when no means are given and when they are of another kind. At most one of
    // debit, transfers and card is therefore set.
    const auto* debit = p.means ? std::get_if<DirectDebit>(&*p.means) : nullptr;
    // Such a debit has no mandate reference and no account to put into cac:PaymentMandate. The
    // entry records the loss; the cac:PaymentMeans itself is still written below.
    if (debit && !debit->mandate_reference && !debit->debited_account) {
        x.entries.push_back(Entry::make(Kind::dropped, "cac:PaymentMeans/cac:PaymentMandate",
                                        "carries only BT-90, which UBL puts on the seller \u2014 cac:PaymentMandate "
                                        "has nothing to hold, so the group does not survive (BR-DE-30 / BR-DE-31 "
                                        "report the missing terms on the model)")
                                .with_term("BG-19"));
    }
    const auto* transfers = p.means ? std::get_if<std::vector<CreditTransfer>>(&*p.means) : nullptr;
    // An empty list of transfers falls through to the single payment means at the end, so code,
    // due date and remittance text are not lost with it.
    if (transfers && !transfers->empty()) {
        for (std::size_t k = 0; k < transfers->size(); ++k) {
            const CreditTransfer& transfer = (*transfers)[k];
            // With two transfers both groups carry the code and the remittance text, but just the
            // one with k = 0 has the name attribute and the due date.
            one_means(x, p, k == 0, due_date, [&](Xml& t) {
                t.group("cac:PayeeFinancialAccount", [&](Xml& a) {
                    if (transfer.account_identifier) a.leaf("cbc:ID", *transfer.account_identifier);
                    if (transfer.account_name) a.leaf("cbc:Name", *transfer.account_name);
                    if (transfer.provider_identifier) {
                        a.group("cac:FinancialInstitutionBranch",
                                [&](Xml& b) { b.leaf("cbc:ID", *transfer.provider_identifier); });
                    }
                });
            });
        }
        // Without this return, a further payment means without an account would follow the
        // transfers.
        return;
    }
    const auto* card = p.means ? std::get_if<PaymentCard>(&*p.means) : nullptr;
    // Reports the missing number; the group below then leaves out that element and still writes
    // the rest.
    if (card && !card->primary_account_number) {
        required_child(x, "cac:PaymentMeans/cac:CardAccount/cbc:PrimaryAccountNumberID", "BT-87",
                       "absent, and UBL 2.1 requires it in cac:CardAccount: the document is not schema-valid");
    }
    // There is one group on this path, so it counts as the first and takes the name and due date.
    one_means(x, p, true, due_date, [&](Xml& t) {
        if (card) {
            t.group("cac:CardAccount", [&](Xml& c) {
                if (card->primary_account_number) c.leaf("cbc:PrimaryAccountNumberID", *card->primary_account_number);
                // Fixed text: UBL requires a network ID in cac:CardAccount, so it is written even
                // when the card number is missing.
                c.leaf("cbc:NetworkID", "NA");
                if (card->holder_name) c.leaf("cbc:HolderName", *card->holder_name);
            });
        } else if (debit) {
            t.group("cac:PaymentMandate", [&](Xml& m) {
                if (debit->mandate_reference) m.leaf("cbc:ID", *debit->mandate_reference);
                if (debit->debited_account) {
                    m.group("cac:PayerFinancialAccount", [&](Xml& a) { a.leaf("cbc:ID", *debit->debited_account); });
                }
            });
        }
    });
}

// Adds the tax category after the shared part, since a document-level allowance or charge belongs
// to no line that could state its VAT.
void doc_allowance(Xml& x, bool charge, const DocumentAllowanceCharge& a, std::string_view currency) {
    x.group("cac:AllowanceCharge", [&](Xml& t) {
        allowance_charge(t, charge, a, currency);
        tax_category(t, "cac:TaxCategory", a.vat.category, a.vat.rate);
    });
}

// Serves document allowances and charges as well as items, which differ just in the element name.
// Without a rate cbc:Percent is left out, which is not the same as a rate of 0. The scheme is VAT
// in every case.
void tax_category(Xml& x, std::string_view name, std::string_view code,
                  const std::optional<belvarn::numeric::Percentage>& rate) {
    x.group(name, [&](Xml& t) {
        t.leaf("cbc:ID", code);
        if (rate) t.leaf("cbc:Percent", to_string(*rate));
        t.group("cac:TaxScheme", [&](Xml& s) { s.leaf("cbc:ID", "VAT"); });
    });
}

// Writes whichever dates are present and reports nothing when both are missing; line_terms checks
// for that case before it calls. Lines pass no description code.
void period(Xml& x, std::string_view name, const Period& p, const std::optional<std::string>& description_code) {
    x.group(name, [&](Xml& t) {
        if (p.start) t.leaf("cbc:StartDate", to_string(*p.start));
        if (p.end) t.leaf("cbc:EndDate", to_string(*p.end));
        if (description_code) t.leaf("cbc:DescriptionCode", *description_code);
    });
}

void doc_ref(Xml& x, std::string_view name, std::string_view reference) {
    x.group(name, [&](Xml& t) { t.leaf("cbc:ID", reference); });
}

void attachment(Xml& x, const SupportingDocument& document) {
    x.group("cac:AdditionalDocumentReference", [&](Xml& t) {
        t.leaf("cbc:ID", document.reference);
        if (document.description) t.leaf("cbc:DocumentDescription", *document.description);
        t.group("cac:Attachment", [&](Xml& a) {
            // The content is encoded as base64 because XML text cannot hold arbitrary bytes; MIME
            // type and file name go along as attributes.
            if (const auto& held = document.attachment) {
                a.leaf("cbc:EmbeddedDocumentBinaryObject", {{"mimeCode", held->mime_code}, {"filename", held->filename}},
                       xml::base64(held->content));
            }
            // Independent of the embedded file: a document with both gets both inside one
            // cac:Attachment, and one with neither keeps just its reference and description.
            if (document.uri) a.group("cac:ExternalReference", [&](Xml& e) { e.leaf("cbc:URI", *document.uri); });
        });
    });
}

// The type code 130 marks the reference as an invoiced object, which sets it apart from other
// references in the same element, such as the project reference with type 50 in a credit note.
void object_reference(Xml& x, std::string_view name, const Identifier& id) {
    x.group(name, [&](Xml& t) {
        ident(t, "cbc:ID", id);
        t.leaf("cbc:DocumentTypeCode", "130");
    });
}

}  // namespace belvarn_formats::ubl::write
