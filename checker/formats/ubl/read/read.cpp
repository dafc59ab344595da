// The root walker: header terms, notes, references and attachments, the parties by
// way of parties.cpp, and what can only be decided once the whole document is seen.

#include "formats/ubl/read/read.hpp"

#include "core/text/text.hpp"
#include "formats/ubl/leaves.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace belvarn_formats::ubl::read {
namespace {

using belvarn::invoice::Invoice;
using report::Kind;
using xml::indexed;

// Known at the root, but outside what the model holds, and not worth an entry.
constexpr std::array<std::string_view, 8> passed_over{
    "CopyIndicator", "InvoiceDocumentReference", "IssueTime",    "LineCountNumeric",
    "Signature",     "TaxExchangeRate",          "UBLVersionID", "UUID",
};
// Byte order decides, so a new name goes in at its sorted place ("UBLVersionID" before "UUID", as
// 'B' is less than 'U'); anywhere else the build stops here.
static_assert(std::ranges::is_sorted(passed_over));  // binary_search relies on it

using record::Form;
using record::Leaf;

// Beside the shared rows: what the writer spells by the document kind or the order
// reference's completeness. Codes are present, if empty, whenever their element is.
constexpr Leaf<Invoice> read_only_header_leaves[] = {
    {.element = "InvoiceTypeCode", .member = &Invoice::type_code, .form = Form::code},
    {.element = "CreditNoteTypeCode", .member = &Invoice::type_code, .form = Form::code},
    {.element = "DocumentCurrencyCode", .member = &Invoice::currency, .form = Form::code},
    {.element = "OrderReference", .member = &Invoice::purchase_order_reference, .inner = "ID"},
    {.element = "OrderReference", .member = &Invoice::sales_order_reference, .inner = "SalesOrderID"},
    {.element = "ProjectReference", .member = &Invoice::project_reference, .inner = "ID"},
};

}  // namespace

// Runs in three stages: the two values the record needs early, one walk over the root's children
// in document order, then the steps that need several siblings at once. UBL elements may be met
// here in unexpected order, so a rule that relates two root children belongs after the walk.
Invoice Reader::read(Node root) {
    // before anything else: every amount is compared with BT-5 wherever it stands
    record.specification_id = xml::child_text(root, "CustomizationID");
    record.invoice_currency = xml::child_text(root, "DocumentCurrencyCode");

    // Any root name other than CreditNote gives an invoice; the namespace and the name are not
    // checked here.
    Invoice invoice;
    invoice.kind = xml::name(root) == "CreditNote" ? belvarn::invoice::DocumentKind::CreditNote
                                                   : belvarn::invoice::DocumentKind::Invoice;
    // sized once: a growing vector of many lines would hold its old and its new copy at once
    invoice.lines.reserve(xml::count_kids(root, {"InvoiceLine", "CreditNoteLine"}));
    // Entries are recorded as the walk meets their elements, so the order of this loop is also the
    // order in which the caller sees them.
    for (const Node child : xml::kids(root)) root_child(invoice, root, child);

    // The seller and the payment means are separate root children, so the identifier can move only
    // when both have been read.
    move_creditor_identifier(invoice);
    // An absent element has no node to take a path from, so its path is put together from the
    // root's.
    if (!xml::kid(root, "LegalMonetaryTotal"))
        record::missing_totals(record, xml::path_of(root) + "/LegalMonetaryTotal");
    // Needs the tax totals gathered by the walk and both currency codes in the invoice; run
    // earlier, it would judge totals against codes not yet read.
    evaluate_tax_totals(invoice);
    count_tax_totals(invoice, root);
    return invoice;
}

// Sends one root child to its reader. The leaf tables come first, then the named branches, then
// the names passed over; what is left is recorded as not mapped. A new branch for a name that a
// table already holds would never be reached, because a table match returns first.
void Reader::root_child(Invoice& invoice, Node root, Node child) {
    const std::string_view n = xml::name(child);
    // These dates come from the root's first element of their name; a later one would
    // only read it again.
    if ((n == "IssueDate" || n == "DueDate" || n == "TaxPointDate") && child != xml::kid(root, n)) return;
    // both tables: the order reference has a row in each
    const bool shared = record::read_leaf(header_leaves, child, invoice);
    // The shared result is kept in a variable so that both tables are tried. With the two calls
    // joined directly by ||, a match in the first would skip the second and lose the terms it
    // reads.
    if (record::read_leaf(read_only_header_leaves, child, invoice) || shared) return;
    if (n == "IssueDate") {
        // An element without text is handled as an empty string, which is no date, so it gets the
        // same malformed entry with an empty value.
        const std::string text = xml::text(child).value_or("");
        invoice.issue_date = xs_date(text);
        if (!invoice.issue_date) {
            record.entries.push_back(
                Entry::make(Kind::malformed, "Invoice/IssueDate", "not an xs:date").with_term("BT-2").with_value(text));
        }
    } else if (n == "DueDate") {
        invoice.due_date = date(root, "DueDate");
    } else if (n == "Note") {
        note(invoice, child);
    } else if (n == "TaxPointDate") {
        invoice.vat_point_date = date(root, "TaxPointDate");
    } else if (n == "InvoicePeriod") {
        invoicing_period(invoice, child);
    } else if (n == "BillingReference") {
        preceding_invoice(invoice, child);
    } else if (n == "AdditionalDocumentReference") {
        additional_document(invoice, child);
    } else if (n == "AccountingSupplierParty") {
        // Without a cac:Party the seller stays as it was; of two supplier elements that have one,
        // the later replaces the earlier.
        if (const Node p = xml::kid(child, "Party")) invoice.seller = party(p);
    } else if (n == "AccountingCustomerParty") {
        if (const Node p = xml::kid(child, "Party")) invoice.buyer = party(p);
    } else if (n == "PayeeParty") {
        payee(invoice, child);
    } else if (n == "TaxRepresentativeParty") {
        tax_representative(invoice, child);
    } else if (n == "Delivery") {
        delivery(invoice, child);
    } else if (n == "PaymentMeans") {
        payment_means(invoice, child);
    } else if (n == "AllowanceCharge") {
        document_allowance_charge(invoice, child);
    } else if (n == "TaxTotal") {
        tax_total(invoice, child);
    } else if (n == "LegalMonetaryTotal") {
        monetary_total(invoice, child);
    } else if (n == "PrepaidPayment") {
        prepaid_payment(invoice, child);
    } else if (n == "InvoiceLine" || n == "CreditNoteLine") {
        invoice_line(invoice, child);
    } else if (!std::ranges::binary_search(passed_over, n)) {
        // fixed for both roots
        record.not_mapped("Invoice", child);
    }
}

// Searching from position 1 skips the leading hash, so a second hash at 4 means three bytes lie
// between. In "#AAI#Pay" the code is substr(1, 3) = "AAI" and the note substr(5) = "Pay". For
// "#AAI#" alone, position 5 is the end of the string, which substr allows and answers with an
// empty note.
void Reader::note(Invoice& invoice, Node element) {
    std::string text = xml::text(element).value_or("");
    // "#AAI#text": a subject code of exactly three bytes between the first two hashes
    if (text.starts_with('#') && text.find('#', 1) == 4) {
        invoice.notes.push_back(
            belvarn::invoice::InvoiceNote{.subject_code = text.substr(1, 3), .note = text.substr(5)});
    } else {
        invoice.notes.push_back(belvarn::invoice::InvoiceNote::make(std::move(text)));
    }
}

void Reader::invoicing_period(Invoice& invoice, Node element) {
    // Assigned whether or not the code is there, so a later period without one clears the code of
    // an earlier period.
    invoice.vat_point_date_code = xml::child_text(element, "DescriptionCode");
    belvarn::invoice::Period p = period(element);
    // UBL spells BT-8 inside the period, so a code alone is no period; an element with
    // neither a date nor a code is one, and BR-CO-19 reports it
    const bool empty = !xml::kid(element, "StartDate") && !xml::kid(element, "EndDate") &&
                       !xml::kid(element, "DescriptionCode");
    // A period whose dates are present but unreadable is neither filled nor empty: an earlier
    // period then stays in place, and the fault is left to the date reader's entry.
    if (p.start || p.end || empty) invoice.invoicing_period = std::move(p);
}

void Reader::preceding_invoice(Invoice& invoice, Node element) {
    // a billing reference without cac:InvoiceDocumentReference is a preceding invoice
    // without its reference, which BR-55 reports
    const Node reference = xml::kid(element, "InvoiceDocumentReference");
    // The reference may be absent here; the lookups on it then give no ID and no issue date, and
    // the element is still added below.
    auto id = xml::child_text(reference, "ID");
    if (!id) {
        // The size before the push is the index this reference is about to get, so the second one
        // is named "BG-3[1]/BT-25". Pushing first would shift each name by one.
        const std::string term_id = indexed("BG-3", invoice.preceding_invoices.size()) + "/BT-25";
        // The path goes down to the deepest element that exists: the document reference if there
        // is one, otherwise the billing reference itself.
        record.missing_at(xml::path_of(reference ? reference : element), Term{.group = "", .id = term_id},
                          "the preceding invoice reference");
    }
    invoice.preceding_invoices.push_back(belvarn::invoice::PrecedingInvoice{
        .reference = std::move(id).value_or(""),
        .issue_date = date(reference, "IssueDate"),
    });
}

// The type code decides where the element goes: 130 is the invoiced object's identifier, 50 in a
// credit note is the project reference, and the rest become supporting documents. The first two
// return early, so they take up no BG-24 index.
void Reader::additional_document(Invoice& invoice, Node element) {
    const auto code = xml::child_text(element, "DocumentTypeCode");
    if (code == "130") {
        if (const Node id = xml::kid(element, "ID")) invoice.object_identifier = identifier(id);
        return;
    }
    // A credit note has no cac:ProjectReference; CEN binds BT-11 to this spelling there.
    if (code == "50" && xml::name(xml::parent(element)) == "CreditNote") {
        // Here the first reference wins, unlike the single header elements, where a later one
        // replaces the earlier. If the first has no cbc:ID the field stays unset, and the next
        // element can still fill it.
        if (invoice.project_reference) {
            record.entries.push_back(Entry::make(Kind::repeated, xml::path_of(element),
                                                 "a further project reference (type code 50); BT-11 is read from "
                                                 "the first, this one is not")
                                         .with_term("BT-11")
                                         .with_rule("PEPPOL-EN16931-R080"));
            return;
        }
        if (const auto id = xml::child_text(element, "ID")) invoice.project_reference = *id;
        // the bare ID and code are BT-11 whole: only what else the element carries is lost
        const bool more = std::ranges::any_of(xml::kids(element), [](Node kid) {
            return xml::name(kid) != "ID" && xml::name(kid) != "DocumentTypeCode";
        });
        if (more) {
            record.entries.push_back(
                Entry::make(Kind::unmapped, "AdditionalDocumentReference/DocumentTypeCode",
                            "type code 50 in a credit note is the project reference; its cbc:ID is read "
                            "as BT-11 and the rest of the element is not mapped")
                    .with_term("BT-11")
                    .with_value(*code));
        }
        return;
    }

    // Taken before the push at the end, so it is the index this document will have in the list.
    // References with code 130 do not count: a supporting document that follows one can still be
    // "BG-24[0]".
    const std::string group = indexed("BG-24", invoice.attachments.size());
    if (code) {
        record.entries.push_back(
            Entry::make(Kind::unmapped, "AdditionalDocumentReference/DocumentTypeCode",
                        "a document type code on a supporting document (BG-24), which has no term for "
                        "it; read as a supporting document, the code not mapped")
                .with_term(group)
                .with_value(*code));
    }
    auto id = xml::child_text(element, "ID");
    if (!id) {
        record.missing_at(xml::path_of(element), Term{.group = group, .id = "BT-122"},
                          "the supporting document reference");
    }

    const Node attachment = xml::kid(element, "Attachment");
    // Stays empty when there is no embedded object or when it is refused; the supporting document
    // is added in each case.
    std::optional<belvarn::attachment::Attachment> held;
    if (const Node binary = xml::kid(attachment, "EmbeddedDocumentBinaryObject")) {
        constexpr std::string_view path = "AdditionalDocumentReference/Attachment/EmbeddedDocumentBinaryObject";
        std::string storage;
        auto bytes = xml::decode_base64(xml::text(binary, storage).value_or(""));
        if (!bytes) {
            record.entries.push_back(Entry::make(Kind::malformed, path, bytes.error()).with_term("BT-125"));
        } else {
            // Absent attributes are passed on as empty strings, so that make judges them and its
            // error text becomes the entry. The bytes are moved in, and a refused attachment is
            // not kept.
            auto made = belvarn::attachment::Attachment::make(
                std::move(*bytes), std::string(xml::attribute(binary, "mimeCode").value_or("")),
                std::string(xml::attribute(binary, "filename").value_or("")));
            if (made) {
                held = std::move(*made);
            } else {
                record.entries.push_back(
                    Entry::make(Kind::malformed, path, to_string(made.error())).with_term("BT-125"));
            }
        }
    }
    // Reached after each fault above as well: the reference, description and URI survive a broken
    // attachment, and the index used in the entries stays true.
    invoice.attachments.push_back(belvarn::invoice::SupportingDocument{
        .reference = std::move(id).value_or(""),
        .description = xml::child_text(element, "DocumentDescription"),
        .uri = xml::child_text(xml::kid(attachment, "ExternalReference"), "URI"),
        .attachment = std::move(held),
    });
}

// Goes through the totals in document order and gives each field to the first total in its
// currency. With BT-5 = EUR and BT-6 = SEK, totals of 100 SEK and then 200 EUR give BT-111 = 100
// and BT-110 = 200.
void Reader::evaluate_tax_totals(Invoice& invoice) {
    const auto& bt5 = invoice.currency;
    const auto& bt6 = invoice.vat_accounting_currency;
    // Points into tax_totals_seen, which must not grow during the loop. It marks the total as
    // taken even when its amount is absent, which a check of vat_total could not tell.
    const TaxAmountSeen* bt110 = nullptr;  // the total read as BT-110
    bool bt111_taken = false;
    for (const TaxAmountSeen& seen : tax_totals_seen) {
        // A total without a currency counts as one in the invoice currency, even when BT-5 itself
        // is absent. The branches that follow for other currencies can therefore read
        // seen.currency without a check.
        const bool in_invoice_currency = !seen.currency || (bt5 && *bt5 == *seen.currency);
        const bool in_accounting_currency = seen.currency && bt6 && *bt6 == *seen.currency;
        if (!in_invoice_currency && !in_accounting_currency) {
            const auto shown = [](const std::optional<std::string>& code) {
                return code ? " = " + *code : std::string();
            };
            record.entries.push_back(
                Entry::make(Kind::malformed, seen.path,
                            "a tax total in " + *seen.currency + ", which is neither the invoice currency (BT-5" +
                                shown(bt5) + ") nor the VAT accounting currency (BT-6" + shown(bt6) + "); not read")
                    .with_value(seen.text));
            continue;
        }
        // Comes before the BT-111 step, so where BT-5 equals BT-6 a second total is reported once
        // and does not reach either field.
        if (in_invoice_currency && bt110) {
            record::further_vat_total(record, seen.path, seen.currency.value_or(""), bt5, bt110->text, seen.text);
            continue;
        }
        // one total in a currency that is both BT-5 and BT-6 is both totals
        if (in_invoice_currency) {
            invoice.totals.vat_total = seen.amount;
            bt110 = &seen;
        }
        // The second branch is for a total in the accounting currency alone when BT-111 is taken.
        // The test on the invoice currency keeps a total just read as BT-110 from being reported
        // there.
        if (in_accounting_currency && !bt111_taken) {
            invoice.totals.vat_total_accounting = seen.amount;
            bt111_taken = true;
        } else if (!in_invoice_currency) {
            record.entries.push_back(Entry::make(Kind::unmapped, seen.path,
                                                 "a further tax total in " + *seen.currency +
                                                     "; BT-111 is read from the first; not read")
                                         .with_term("BT-111")
                                         .with_value(seen.text));
        }
    }
}

// Counts from the document and not from tax_totals_seen, since a cac:TaxTotal without a
// cbc:TaxAmount is counted too.
void Reader::count_tax_totals(const Invoice& invoice, Node root) {
    std::size_t with_breakdown = 0;
    std::size_t without = 0;
    for (const Node child : xml::kids(root)) {
        if (xml::name(child) != "TaxTotal") continue;
        // Both operands are variables of one type, so the conditional yields the counter itself
        // and ++ raises the chosen one.
        ++(xml::kid(child, "TaxSubtotal") ? with_breakdown : without);
    }
    record.tax_totals = record::TaxTotalCounts{.path = xml::path_of(root),
                                               .with_breakdown = with_breakdown,
                                               .without = without,
                                               .accounting_currency = invoice.vat_accounting_currency.has_value()};
}

// Can be called only on an expiring reader, as in std::move(reader).finish(), because it moves the
// record out.
std::vector<Entry> Reader::finish() && { return std::move(record).finish(); }

void move_creditor_identifier(Invoice& invoice) {
    if (!invoice.payment || !invoice.payment->means) return;
    // Holds null for another means of payment; the seller then keeps its identifiers.
    auto* debit = std::get_if<belvarn::invoice::DirectDebit>(&*invoice.payment->means);
    if (debit == nullptr) return;
    auto& ids = invoice.seller.identifiers;
    // The comparison is exact, so "sepa" does not match, and the search stops at the first hit.
    const auto sepa = std::ranges::find_if(ids, [](const auto& id) { return id.scheme == "SEPA"; });
    if (sepa == ids.end()) return;
    // The content has to be taken before the erase, which destroys the element or overwrites it
    // with the next one. The others keep their order.
    debit->creditor_identifier = std::move(sepa->content);
    ids.erase(sepa);
}

}  // namespace belvarn_formats::ubl::read
