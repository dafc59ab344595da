// The header settlement: payment, currencies, payee, VAT breakdown, period, document
// allowances and charges, payment terms, totals, preceding invoice, accounting account.

#include "formats/cii/vat_point_date.hpp"
#include "formats/cii/write/write.hpp"
#include "formats/xml/term.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace belvarn_formats::cii::write {
namespace {

using namespace belvarn::invoice;
using report::Entry;
using report::Kind;

// CII's spelling of BT-8, absent (with an entry) when it has none.
std::optional<std::string_view> due_date_type_code(Xml& x, const Invoice& invoice) {
    // No code in the model means nothing is lost, so there is no entry.
    if (!invoice.vat_point_date_code) return std::nullopt;
    const auto mapped = vat_point_date_code_to_cii(*invoice.vat_point_date_code);
    // The result is also empty here, so callers cannot tell an unmapped code from a missing one;
    // the entry pushed at this point is the only trace of it.
    if (!mapped) {
        x.entries.push_back(Entry::make(Kind::dropped, "ram:ApplicableTradeTax/ram:DueDateTypeCode",
                                        "no CII spelling \u2014 ram:DueDateTypeCode carries 5, 29 or 72 for the "
                                        "model's 3, 35 or 432 (BR-CL-06 reports it on the model)")
                                .with_term("BT-8")
                                .with_value(*invoice.vat_point_date_code));
    }
    return mapped;
}

// Each part is optional and written on its own: identifier, then name, then legal registration,
// which needs its own ram:SpecifiedLegalOrganization around it.
void payee(Xml& x, const Payee& p) {
    x.group("ram:PayeeTradeParty", [&](Xml& t) {
        if (p.identifier) party_id(t, *p.identifier);
        if (p.name) t.leaf("ram:Name", *p.name);
        if (p.legal_registration) {
            t.group("ram:SpecifiedLegalOrganization", [&](Xml& o) { ident(o, "ram:ID", *p.legal_registration); });
        }
    });
}

// One payment-means element: the means code and text, then what `details` adds.
template <class F>
void payment_means(Xml& x, const PaymentInstructions& p, F&& details) {
    // The details callback runs while the group is still open, so whatever it adds lands after the
    // code and text of the same element.
    x.group("ram:SpecifiedTradeSettlementPaymentMeans", [&](Xml& t) {
        if (p.means_code) t.leaf("ram:TypeCode", *p.means_code);
        if (p.means_text) t.leaf("ram:Information", *p.means_text);
        details(t);
    });
}

// Picks the layout from the alternative held in the means variant. Three credit transfers give
// three payment-means elements, each repeating the same code and text. A card, a direct debit, an
// empty transfer list or no means at all gives exactly one.
void payment(Xml& x, const PaymentInstructions& p) {
    // Null when the means are absent or hold another alternative. The pointer refers into p, so
    // nothing is copied.
    const auto* transfers = p.means ? std::get_if<std::vector<CreditTransfer>>(&*p.means) : nullptr;
    if (transfers && !transfers->empty()) {
        for (const auto& transfer : *transfers) {
            payment_means(x, p, [&](Xml& t) {
                if (transfer.account_identifier) {
                    t.group("ram:PayeePartyCreditorFinancialAccount", [&](Xml& a) {
                        a.leaf("ram:IBANID", *transfer.account_identifier);
                        if (transfer.account_name) a.leaf("ram:AccountName", *transfer.account_name);
                    });
                }
                if (transfer.provider_identifier) {
                    t.group("ram:PayeeSpecifiedCreditorFinancialInstitution",
                            [&](Xml& i) { i.leaf("ram:BICID", *transfer.provider_identifier); });
                }
            });
        }
        // Without this return, a further payment-means element with no account would follow the
        // transfers.
        return;
    }
    payment_means(x, p, [&](Xml& t) {
        // The code and text are already written by now, so they survive even when no means are
        // given. The check also guards the dereferences below.
        if (!p.means) return;
        if (const auto* card = std::get_if<PaymentCard>(&*p.means)) {
            t.group("ram:ApplicableTradeSettlementFinancialCard", [&](Xml& c) {
                if (card->primary_account_number) c.leaf("ram:ID", *card->primary_account_number);
                if (card->holder_name) c.leaf("ram:CardholderName", *card->holder_name);
            });
        } else if (const auto* debit = std::get_if<DirectDebit>(&*p.means); debit && debit->debited_account) {
            // A direct debit is spread over three places: the debited account here, the mandate
            // reference in payment_terms, and the creditor identifier at the start of settlement.
            t.group("ram:PayerPartyDebtorFinancialAccount", [&](Xml& a) { a.leaf("ram:IBANID", *debit->debited_account); });
        }
    });
}

// CII carries BT-7 and BT-8 only inside a VAT breakdown: without one they are lost.
void vat_point_without_breakdown(Xml& x, const Invoice& invoice, bool code_mapped) {
    // One message serves both terms, since they are lost for the same reason.
    constexpr std::string_view message =
        "present without a VAT breakdown, and CII carries it only inside ram:ApplicableTradeTax: not written";
    if (invoice.vat_point_date) {
        x.entries.push_back(Entry::make(Kind::dropped, "ram:ApplicableTradeTax/ram:TaxPointDate", message)
                                .with_term("BT-7")
                                .with_value(to_string(*invoice.vat_point_date)));
    }
    // a code without a CII spelling has its entry already
    if (code_mapped) {
        // code_mapped is true only if due_date_type_code returned a value, which requires
        // vat_point_date_code to be set. That makes the dereference valid; a caller passing true
        // must keep to this.
        x.entries.push_back(Entry::make(Kind::dropped, "ram:ApplicableTradeTax/ram:DueDateTypeCode", message)
                                .with_term("BT-8")
                                .with_value(*invoice.vat_point_date_code));
    }
}

// Writes one ram:ApplicableTradeTax per breakdown, in model order and with the model's amounts.
// due_date_code is the result of due_date_type_code, empty when there is nothing to write.
void vat_breakdown(Xml& x, const Invoice& invoice, std::optional<std::string_view> due_date_code) {
    if (invoice.vat_breakdown.empty()) {
        vat_point_without_breakdown(x, invoice, due_date_code.has_value());
        return;
    }
    // The tax point date goes into the first breakdown only, while the due date code is repeated
    // in all of them. With breakdowns at 19 and 7 percent, both carry the code and only the 19
    // percent one carries the date.
    bool first = true;
    for (const auto& b : invoice.vat_breakdown) {
        x.group("ram:ApplicableTradeTax", [&](Xml& t) {
            t.leaf("ram:CalculatedAmount", to_string(b.tax_amount));
            t.leaf("ram:TypeCode", "VAT");
            if (b.exemption_reason) t.leaf("ram:ExemptionReason", *b.exemption_reason);
            t.leaf("ram:BasisAmount", to_string(b.taxable_amount));
            t.leaf("ram:CategoryCode", b.category);
            if (b.exemption_reason_code) t.leaf("ram:ExemptionReasonCode", *b.exemption_reason_code);
            if (due_date_code) t.leaf("ram:DueDateTypeCode", *due_date_code);
            if (first && invoice.vat_point_date) dated(t, "ram:TaxPointDate", "udt:DateString", *invoice.vat_point_date);
            if (b.rate) t.leaf("ram:RateApplicablePercent", to_string(*b.rate));
        });
        // Cleared after the group has been written, because the lambda reads it by reference.
        first = false;
    }
}

// Adds the VAT category to what the shared allowance_charge writes. Line allowances and charges
// call that function directly and carry no category of their own.
void document_allowance_charge(Xml& x, const DocumentAllowanceCharge& a, bool charge) {
    x.group("ram:SpecifiedTradeAllowanceCharge", [&](Xml& t) {
        allowance_charge(t, a, charge);
        t.group("ram:CategoryTradeTax", [&](Xml& c) {
            c.leaf("ram:TypeCode", "VAT");
            c.leaf("ram:CategoryCode", a.vat.category);
            if (a.vat.rate) c.leaf("ram:RateApplicablePercent", to_string(*a.vat.rate));
        });
    });
}

// Gathers data from two parts of the model: terms and due date from the invoice itself, the
// mandate reference from its payment instructions.
void payment_terms(Xml& x, const Invoice& invoice) {
    // The order of the tests matters: payment and then means must be present before either is
    // dereferenced. The pointer is null for card or transfer payments, and then no mandate is
    // written.
    const auto* debit =
        invoice.payment && invoice.payment->means ? std::get_if<DirectDebit>(&*invoice.payment->means) : nullptr;
    x.group("ram:SpecifiedTradePaymentTerms", [&](Xml& t) {
        if (invoice.payment_terms) t.leaf("ram:Description", *invoice.payment_terms);
        if (invoice.due_date) dated(t, "ram:DueDateDateTime", *invoice.due_date);
        if (debit && debit->mandate_reference) t.leaf("ram:DirectDebitMandateID", *debit->mandate_reference);
    });
}

// Copies the totals from the model without adding anything up, so figures that disagree are
// written as they are. The sequence follows D16B, with charges ahead of allowances.
void totals(Xml& x, const DocumentTotals& s, std::string_view currency,
            const std::optional<std::string>& accounting_currency) {
    x.group("ram:SpecifiedTradeSettlementHeaderMonetarySummation", [&](Xml& t) {
        // Presence decides, not the amount: a rounding of 0 is written, an absent one is left out.
        const auto optional = [&](std::string_view name, const std::optional<InvoiceAmount>& amount) {
            if (amount) t.leaf(name, to_string(*amount));
        };
        t.leaf("ram:LineTotalAmount", to_string(s.line_total));
        optional("ram:ChargeTotalAmount", s.charge_total);
        optional("ram:AllowanceTotalAmount", s.allowance_total);
        t.leaf("ram:TaxBasisTotalAmount", to_string(s.taxable_total));
        // the attribute even when BT-5 is absent: D16B has no other way to name the currency
        if (s.vat_total) t.leaf("ram:TaxTotalAmount", {{"currencyID", currency}}, to_string(*s.vat_total));
        // The second VAT total differs from the first only by its currencyID, so it needs both the
        // amount and the currency. An invoice in EUR with VAT accounting in SEK gets two
        // ram:TaxTotalAmount elements, EUR first.
        if (s.vat_total_accounting && accounting_currency) {
            t.leaf("ram:TaxTotalAmount", {{"currencyID", *accounting_currency}}, to_string(*s.vat_total_accounting));
        }
        optional("ram:RoundingAmount", s.rounding);
        t.leaf("ram:GrandTotalAmount", to_string(s.gross_total));
        optional("ram:TotalPrepaidAmount", s.paid);
        t.leaf("ram:DuePayableAmount", to_string(s.due));
    });
}

// D16B has room for one preceding invoice here; the others are dropped.
void preceding_invoices(Xml& x, const std::vector<PrecedingInvoice>& preceding) {
    // Calling front on an empty vector is undefined, so this check has to come first.
    if (preceding.empty()) return;
    const auto& first = preceding.front();
    x.group("ram:InvoiceReferencedDocument", [&](Xml& t) {
        t.leaf("ram:IssuerAssignedID", first.reference);
        if (first.issue_date) dated(t, "ram:FormattedIssueDateTime", "qdt:DateTimeString", *first.issue_date);
    });
    // Starts at 1 because element 0 has been written. Three preceding invoices give one element
    // and two entries, for the zero-based positions 1 and 2, each keeping the lost reference.
    for (std::size_t k = 1; k < preceding.size(); ++k) {
        x.entries.push_back(Entry::make(Kind::dropped, "ram:ApplicableHeaderTradeSettlement/ram:InvoiceReferencedDocument",
                                        "CII allows one ram:InvoiceReferencedDocument, so only the first preceding "
                                        "invoice is written")
                                .with_term(xml::indexed("BG-3", k))
                                .with_value(preceding[k].reference)
                                .with_hint("UBL carries them all"));
    }
}

}  // namespace

// Writes the header settlement by calling the helpers above in D16B element order; a new child has
// to be placed by that order, not by topic. The currency comes from the caller and may be empty.
void settlement(Xml& x, const Invoice& invoice, std::string_view currency) {
    // before the group opens: this entry leads the settlement's
    const auto due_date_code = due_date_type_code(x, invoice);
    x.group_required("ram:ApplicableHeaderTradeSettlement", [&](Xml& t) {
        const auto& pay = invoice.payment;
        // Null unless the payment means are a direct debit, the one alternative that has a
        // creditor identifier.
        const auto* debit = pay && pay->means ? std::get_if<DirectDebit>(&*pay->means) : nullptr;
        if (debit && debit->creditor_identifier) t.leaf("ram:CreditorReferenceID", *debit->creditor_identifier);
        if (pay && pay->remittance_information) t.leaf("ram:PaymentReference", *pay->remittance_information);
        if (invoice.vat_accounting_currency) t.leaf("ram:TaxCurrencyCode", *invoice.vat_accounting_currency);
        // An empty currency omits this element, yet totals still receives it and writes it as
        // currencyID.
        if (!currency.empty()) t.leaf("ram:InvoiceCurrencyCode", currency);
        if (invoice.payee) payee(t, *invoice.payee);
        if (pay) payment(t, *pay);
        // The code was mapped before the group opened and is passed in, so a failed mapping is
        // reported once however many breakdowns there are.
        vat_breakdown(t, invoice, due_date_code);
        if (invoice.invoicing_period) period(t, "ram:BillingSpecifiedPeriod", *invoice.invoicing_period, "BG-14");
        // Allowances and charges become the same element, told apart by the flag, with all
        // allowances first.
        for (const auto& a : invoice.allowances) document_allowance_charge(t, a, false);
        for (const auto& c : invoice.charges) document_allowance_charge(t, c, true);
        // Called even without payment instructions, since the terms and the due date do not depend
        // on them.
        payment_terms(t, invoice);
        totals(t, invoice.totals, currency, invoice.vat_accounting_currency);
        preceding_invoices(t, invoice.preceding_invoices);
        if (invoice.accounting_reference) {
            t.group("ram:ReceivableSpecifiedTradeAccountingAccount",
                    [&](Xml& a) { a.leaf("ram:ID", *invoice.accounting_reference); });
        }
    });
}

}  // namespace belvarn_formats::cii::write
