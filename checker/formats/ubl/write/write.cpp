// The document: root, header and references, parties by way of parties.cpp, tax totals,
// BG-DEX-09 payments, monetary totals and the lines by way of lines.cpp.

#include "formats/ubl/write/write.hpp"

#include "formats/record/record.hpp"
#include "formats/ubl/leaves.hpp"
#include "formats/xml/term.hpp"

#include <string>
#include <utility>
#include <variant>

namespace belvarn_formats::ubl::write {
namespace {

using namespace belvarn::invoice;
using report::Entry;
using report::Kind;

// Takes the model rule that reports the same absence, so a reader can match both reports: "BR-02"
// ends the message with "(BR-02 reports the absence on the model)".
std::string absent_required(std::string_view rule) {
    return "absent, and UBL 2.1 requires it: the document is not schema-valid (" + std::string(rule) +
           " reports the absence on the model)";
}

// Records the gap and nothing more: no placeholder element is written and writing goes on. The
// path is root plus element, for example "CreditNote/cbc:IssueDate".
void schema_gap(Xml& x, std::string_view root, std::string_view element, std::string_view term,
                std::string_view message) {
    x.entries.push_back(
        Entry::make(Kind::schema, std::string(root) + "/" + std::string(element), std::string(message))
            .with_term(term));
}

// Folds the subject code into the text between two # signs: "AAK" with "Skonto" gives
// "#AAK#Skonto", and "AAK" without a note gives "#AAK#". A note with neither becomes an empty
// string.
std::string note_text(const InvoiceNote& n) {
    if (!n.subject_code) return n.note.value_or(std::string{});
    return "#" + *n.subject_code + "#" + n.note.value_or(std::string{});
}

// BG-14 and BT-8 share one cac:InvoicePeriod, so either of them is enough to write it.
void invoicing_period(Xml& x, const Invoice& invoice) {
    const auto& p = invoice.invoicing_period;
    const auto& code = invoice.vat_point_date_code;
    // A period without dates is reported only when there is no BT-8 either. With a code the
    // element still has content, so it is written and no entry is made.
    if (p && !p->start && !p->end && !code) {
        x.entries.push_back(Entry::make(Kind::dropped, "cac:InvoicePeriod",
                                        "present with neither a start nor an end date, which this element cannot "
                                        "express (BR-CO-19 / BR-CO-20 report it on the model)")
                                .with_term("BG-14"));
        return;
    }
    // With BT-8 alone, an empty Period stands in for the missing one: code "35" gives a
    // cbc:DescriptionCode and no dates.
    if (p || code) period(x, "cac:InvoicePeriod", p.value_or(Period{}), code);
}

// With BT-13 the reference is written as given. With BT-14 alone it gets an empty cbc:ID and a
// derived entry, and with neither there is no element at all.
void order_reference(Xml& x, const Invoice& invoice) {
    const auto& po = invoice.purchase_order_reference;
    const auto& so = invoice.sales_order_reference;
    if (!po && so) {
        x.entries.push_back(Entry::make(Kind::derived, "cac:OrderReference/cbc:ID",
                                        "absent while BT-14 is present, and UBL requires the element: written empty")
                                .with_term("BT-13"));
    }
    if (!po && !so) return;
    x.group("cac:OrderReference", [&](Xml& t) {
        t.leaf("cbc:ID", po.value_or(std::string{}));
        if (so) t.leaf("cbc:SalesOrderID", *so);
    });
}

// BT-110 as given, or as the sum of BT-117 when only the breakdown is there.
void tax_totals(Xml& x, const Invoice& invoice, std::string_view currency) {
    // A local copy, because the sum below may fill it in while the invoice stays as given.
    std::optional<InvoiceAmount> tax = invoice.totals.vat_total;
    if (!tax && !invoice.vat_breakdown.empty()) {
        // Starts as a present zero, and checked_add yields an empty optional on overflow. The test
        // inside the loop then keeps it empty for the remaining rows, so a later row cannot
        // restart the sum. For 19.00 and 7.00 it goes 0.00, 19.00, 26.00.
        std::optional<InvoiceAmount> sum = InvoiceAmount{};
        for (const auto& b : invoice.vat_breakdown) {
            if (sum) sum = InvoiceAmount::checked_add(*sum, b.tax_amount);
        }
        if (sum) {
            x.entries.push_back(
                Entry::make(Kind::derived, "cac:TaxTotal/cbc:TaxAmount",
                            "absent beside BG-23, and UBL 2.1 requires cbc:TaxAmount in cac:TaxTotal: written as "
                            "the sum of BT-117, as BR-CO-14 defines it")
                    .with_term("BT-110")
                    .with_value(to_string(*sum)));
        } else {
            x.entries.push_back(Entry::make(Kind::dropped, "cac:TaxTotal",
                                            "absent BT-110 beside BG-23, and the sum of BT-117 that would stand in "
                                            "for it overflows: UBL 2.1 has no cac:TaxTotal without cbc:TaxAmount")
                                    .with_term("BG-23"));
        }
        // After an overflow this stays empty, so the block below is skipped and the subtotals go
        // with it, which is why the entry names BG-23 as a whole.
        tax = sum;
    }
    // The total and its breakdown share one element. A given BT-110 with no breakdown rows writes
    // just the amount.
    if (tax) {
        x.group("cac:TaxTotal", [&](Xml& t) {
            amount(t, "cbc:TaxAmount", *tax, currency);
            for (const auto& b : invoice.vat_breakdown) {
                t.group("cac:TaxSubtotal", [&](Xml& s) {
                    amount(s, "cbc:TaxableAmount", b.taxable_amount, currency);
                    amount(s, "cbc:TaxAmount", b.tax_amount, currency);
                    s.group("cac:TaxCategory", [&](Xml& c) {
                        c.leaf("cbc:ID", b.category);
                        if (b.rate) c.leaf("cbc:Percent", to_string(*b.rate));
                        if (b.exemption_reason_code) c.leaf("cbc:TaxExemptionReasonCode", *b.exemption_reason_code);
                        if (b.exemption_reason) c.leaf("cbc:TaxExemptionReason", *b.exemption_reason);
                        c.group("cac:TaxScheme", [&](Xml& v) { v.leaf("cbc:ID", "VAT"); });
                    });
                });
            }
        });
    }
    const auto& bt6 = invoice.vat_accounting_currency;
    // BT-111 gets a cac:TaxTotal of its own, in the accounting currency and without subtotals. It
    // needs both the currency and the amount; one alone writes nothing. It does not depend on
    // BT-110 having been written.
    if (bt6 && invoice.totals.vat_total_accounting) {
        x.group("cac:TaxTotal",
                [&](Xml& t) { amount(t, "cbc:TaxAmount", *invoice.totals.vat_total_accounting, *bt6); });
    }
}

// Writes one cac:PrepaidPayment for each payment with at least one field set. Whether it survives
// is settled in rendering: an invoice keeps it only where UBL-CR-470 is waived, and a credit note
// has no place for it.
void third_party_payments(Xml& x, const Invoice& invoice, std::string_view currency) {
    const auto& payments = invoice.extensions.third_party_payments;
    for (std::size_t i = 0; i < payments.size(); ++i) {
        const auto& p = payments[i];
        if (!p.payment_type && !p.amount && !p.description) {
            // The index is the payment's position in the model, so skipping an empty one does not
            // renumber those after it: the first payment is BG-DEX-09[0].
            x.entries.push_back(Entry::make(Kind::dropped, "cac:PrepaidPayment",
                                            "present and empty, which cac:PrepaidPayment cannot express "
                                            "(BR-DEX-10 \u2026 -12 report it on the model)")
                                    .with_term(xml::indexed("BG-DEX-09", i)));
            continue;
        }
        x.group("cac:PrepaidPayment", [&](Xml& t) {
            if (p.payment_type) t.leaf("cbc:ID", *p.payment_type);
            if (p.amount) amount(t, "cbc:PaidAmount", *p.amount, currency);
            if (p.description) t.leaf("cbc:InstructionID", *p.description);
        });
    }
}

// Driven by two parallel tables: total_names[k] must name the element for record::totals[k], so a
// row added or moved in one needs the same change in the other.
void monetary_total(Xml& x, const DocumentTotals& totals, std::string_view currency) {
    x.group_required("cac:LegalMonetaryTotal", [&](Xml& t) {
        for (std::size_t k = 0; k < record::totals.size(); ++k) {
            const record::Total& total = record::totals[k];
            const std::string name = "cbc:" + std::string(total_names[k]);
            // Each row points to a member of DocumentTotals. A required total is written even when
            // it is zero; a row with a null `required` is read through `optional`, which must then
            // be set, and is skipped when the invoice has no value.
            if (total.required) amount(t, name, totals.*total.required, currency);
            else if (const auto& a = totals.*total.optional) amount(t, name, *a, currency);
        }
    });
}

}  // namespace

// An empty `currency` does not suppress the attribute: an invoice without BT-5 gets currencyID="".
void amount(Xml& x, std::string_view name, const InvoiceAmount& a, std::string_view currency) {
    x.leaf(name, {{"currencyID", currency}}, to_string(a));
}

// Elements of different names may be added in any order, since rendering sorts them. Elements of
// the same name keep the order of the calls, so swapping two steps that fill the same element,
// such as the two tax totals, changes the document.
xml::Written write(const Invoice& invoice, std::span<const std::string_view> waived) {
    const bool credit_note = invoice.kind == DocumentKind::CreditNote;
    const std::string_view root = credit_note ? "CreditNote" : "Invoice";
    Xml x(root,
          {
              {"xmlns", credit_note ? "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"
                                    : "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"},
              {"xmlns:cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
              {"xmlns:cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
          },
          RULES);
    // Copies the views and not the text behind them, so the identifiers must live until rendering
    // is done.
    x.waived.assign(waived.begin(), waived.end());
    // A view into the invoice, handed to the steps that write amounts. An absent BT-5 and an empty
    // one look the same from here on, and neither gets a cbc:DocumentCurrencyCode.
    const std::string_view currency = invoice.currency ? std::string_view(*invoice.currency) : std::string_view{};

    // the texts written as they are, BT-1 and BT-20 among them
    record::write_leaves(x, prefixes, header_leaves, invoice);
    // The number itself was written with the leaves above, so only its absence is left to handle.
    if (!invoice.number) schema_gap(x, root, "cbc:ID", "BT-1", absent_required("BR-02"));
    if (invoice.issue_date) x.leaf("cbc:IssueDate", to_string(*invoice.issue_date));
    else schema_gap(x, root, "cbc:IssueDate", "BT-2", absent_required("BR-03"));
    // A credit note has no cbc:DueDate: BT-9 goes into its first payment means, as
    // CEN binds it there, and without one the element is written for rendering to drop.
    const bool due_in_means = credit_note && invoice.payment.has_value();
    if (invoice.due_date && !due_in_means) {
        // The term scope lets the entry name BT-9 when rendering drops the element from a credit
        // note.
        x.term("BT-9", [&](Xml& t) { t.leaf("cbc:DueDate", to_string(*invoice.due_date)); });
    }
    if (invoice.type_code) x.leaf(credit_note ? "cbc:CreditNoteTypeCode" : "cbc:InvoiceTypeCode", *invoice.type_code);
    for (const auto& n : invoice.notes) x.leaf("cbc:Note", note_text(n));
    if (invoice.vat_point_date) x.leaf("cbc:TaxPointDate", to_string(*invoice.vat_point_date));
    if (!currency.empty()) x.leaf("cbc:DocumentCurrencyCode", currency);
    invoicing_period(x, invoice);
    order_reference(x, invoice);
    for (const auto& p : invoice.preceding_invoices) {
        x.group("cac:BillingReference", [&](Xml& b) {
            b.group("cac:InvoiceDocumentReference", [&](Xml& d) {
                d.leaf("cbc:ID", p.reference);
                if (p.issue_date) d.leaf("cbc:IssueDate", to_string(*p.issue_date));
            });
        });
    }
    for (const auto& a : invoice.attachments) attachment(x, a);
    if (invoice.object_identifier) object_reference(x, "cac:AdditionalDocumentReference", *invoice.object_identifier);
    if (const auto& project = invoice.project_reference) {
        // a credit note has no cac:ProjectReference; CEN binds BT-11 to type code 50 there
        if (credit_note) {
            x.group("cac:AdditionalDocumentReference", [&](Xml& d) {
                d.leaf("cbc:ID", *project);
                d.leaf("cbc:DocumentTypeCode", "50");
            });
        } else {
            x.term("BT-11", [&](Xml& t) { doc_ref(t, "cac:ProjectReference", *project); });
        }
    }

    const auto& pay = invoice.payment;
    // Null unless there are payment instructions whose means are a direct debit. It is looked up
    // before the parties because the creditor identifier is written under the seller, not in the
    // payment means. It points into the invoice.
    const auto* debit = pay && pay->means ? std::get_if<DirectDebit>(&*pay->means) : nullptr;
    // The call both writes the party and tells whether anything was attached, so it must run even
    // where the result seems known. A false result means the required element is missing.
    if (!party(x, "cac:AccountingSupplierParty", invoice.seller,
               debit ? debit->creditor_identifier : std::optional<std::string>{})) {
        schema_gap(x, root, "cac:AccountingSupplierParty", "BG-4",
                   "empty, and UBL 2.1 requires it: the document is not schema-valid");
    }
    if (!party(x, "cac:AccountingCustomerParty", invoice.buyer, std::nullopt)) {
        schema_gap(x, root, "cac:AccountingCustomerParty", "BG-7",
                   "empty, and UBL 2.1 requires it: the document is not schema-valid");
    }
    if (invoice.payee) payee(x, *invoice.payee);
    if (invoice.tax_representative) tax_representative(x, *invoice.tax_representative);
    if (invoice.delivery) delivery(x, *invoice.delivery);
    // The date is passed on exactly when the cbc:DueDate step above was held back, so BT-9 is not
    // written in both places.
    if (pay) payment_means(x, *pay, due_in_means ? invoice.due_date : std::nullopt);
    // The flag is `charge`: false for allowances here, true for charges in the next loop.
    for (const auto& a : invoice.allowances) doc_allowance(x, false, a, currency);
    for (const auto& c : invoice.charges) doc_allowance(x, true, c, currency);
    tax_totals(x, invoice, currency);
    third_party_payments(x, invoice, currency);
    // Passes just the number of payments, because none of their content is written: two of them
    // give entries for BG-X-45[0] and BG-X-45[1].
    record::drop_advance_payments(x, "UBL", root, invoice.extensions.advance_payments.size());
    monetary_total(x, invoice.totals, currency);

    // The index does two jobs: it forms the path that the line's entries start with, such as
    // "BG-25[0]", and it finds the line's sub lines, which are stored apart from the lines in the
    // extensions.
    for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
        line(x, invoice.lines[i], xml::indexed("BG-25", i), currency, invoice.kind,
             belvarn::extensions::sub_lines(invoice.extensions, i));
    }
    if (invoice.lines.empty()) {
        schema_gap(x, root, credit_note ? "cac:CreditNoteLine" : "cac:InvoiceLine", "BG-25",
                   "absent, and UBL 2.1 requires at least one line: the document is not schema-valid (BR-16 "
                   "reports the absence on the model)");
    }
    // Rendering happens here, taking the builder's content with it: sorting, the prohibitions and
    // the waivers take effect now, and the entries collected above are returned with the text.
    return std::move(x).finish();
}

}  // namespace belvarn_formats::ubl::write
