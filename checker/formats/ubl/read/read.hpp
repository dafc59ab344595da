#pragma once
// Reading a UBL 2.1 Invoice or CreditNote into the invoice model. The reader never
// fails: what the model cannot take becomes an entry beside the invoice, malformed
// values are left out, and required fields the document lacks hold placeholders.
// Elements are matched by local name; the caller has checked the root's namespace.

#include "core/invoice/invoice.hpp"
#include "core/numeric/decimal.hpp"
#include "formats/record/record.hpp"
#include "formats/report/entry/entry.hpp"
#include "formats/ubl/leaves.hpp"
#include "formats/xml/term.hpp"
#include "formats/xml/xml.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::ubl::read {

using belvarn::amount::InvoiceAmount;
using belvarn::date::Date;
using belvarn::numeric::Decimal;
using report::Entry;
using xml::Node;
using xml::Term;

// One cac:TaxTotal with a cbc:TaxAmount; its currency is judged after the walk, when
// BT-5 and BT-6 are both known.
struct TaxAmountSeen {
    std::optional<InvoiceAmount> amount{};  // absent when empty or not an amount
    std::string path{};                     // of the cbc:TaxAmount, from the root
    std::optional<std::string> currency{};  // trimmed currencyID; absent without the attribute
    std::string text{};                     // trimmed, as written

    friend bool operator==(const TaxAmountSeen&, const TaxAmountSeen&) = default;
};

// A cac:TaxCategory or cac:ClassifiedTaxCategory as read.
struct TaxCategoryRead {
    std::string code{};  // empty when the category has no cbc:ID
    std::optional<Decimal> rate{};
    std::optional<std::string> exemption_reason{};
    std::optional<std::string> exemption_reason_code{};

    // The code and rate, for an allowance or charge and for a line.
    belvarn::invoice::LineVat vat() const;
};

// UBL names every fault of a total alike.
inline constexpr std::string_view total_fault = "not an amount the model can hold (at most two decimals)";

// Made empty for one document, used by one read, consumed by finish.
struct Reader {
    // entries, unmapped children, BT-5 and BT-24
    record::Record record{.syntax = {.name = "UBL", .attributes_by_local_name = true}};
    std::vector<TaxAmountSeen> tax_totals_seen{};

    // The whole document below the Invoice or CreditNote element.
    belvarn::invoice::Invoice read(Node root);
    // The entries in recording order, then one per unmapped key in byte order.
    std::vector<Entry> finish() &&;

    // ---- value readers UBL has its own way; the rest are the frame's
    // A child of cac:LegalMonetaryTotal, in the currency of the invoice.
    std::optional<InvoiceAmount> total_amount(Node total);
    std::optional<Date> date(Node parent, std::string_view child);
    // True for a charge, false for an allowance (also when the indicator is unreadable).
    bool charge_indicator(Node allowance_charge, std::string_view name);

    // ---- parties, addresses and periods
    belvarn::invoice::Party party(Node party_element);
    belvarn::invoice::PostalAddress address(Node address_element);
    belvarn::invoice::Period period(Node period_element);

    // ---- payment, allowances, taxes, totals and lines, one root child each
    void payment_means(belvarn::invoice::Invoice& invoice, Node element);
    void document_allowance_charge(belvarn::invoice::Invoice& invoice, Node element);
    void tax_total(belvarn::invoice::Invoice& invoice, Node element);
    void monetary_total(belvarn::invoice::Invoice& invoice, Node element);
    void prepaid_payment(belvarn::invoice::Invoice& invoice, Node element);
    void invoice_line(belvarn::invoice::Invoice& invoice, Node element);

    // ---- shared by the document and the line readers
    TaxCategoryRead tax_category(Node category, Term code_term, Term rate_term);
    belvarn::invoice::DocumentAllowanceCharge allowance(Node element, bool charge, std::size_t index);
    // One cac:InvoiceLine, cac:CreditNoteLine or cac:SubInvoiceLine; `group` names
    // every term of the line ("BG-25[0]", "BG-25[0]/BG-DEX-01[1]").
    belvarn::invoice::InvoiceLine line(Node element, std::string_view group);
    // The cac:SubInvoiceLine children of a line or sub line, nested below them.
    std::vector<belvarn::extensions::SubInvoiceLine> sub_lines(Node parent, std::string_view group);
    // Content a sub line must have in a stricter form than a line.
    void refused_on_sub_line(Node element, std::string_view child_name, Term term, std::string_view message);

    // After the walk: BT-110 and BT-111 from the tax totals seen, once BT-5 and BT-6
    // are known wherever they stood.
    void evaluate_tax_totals(belvarn::invoice::Invoice& invoice);
    // After the walk: the tax totals with and without the breakdown, counted.
    void count_tax_totals(const belvarn::invoice::Invoice& invoice, Node root);

private:
    void root_child(belvarn::invoice::Invoice& invoice, Node root, Node child);
    void note(belvarn::invoice::Invoice& invoice, Node element);
    void invoicing_period(belvarn::invoice::Invoice& invoice, Node element);
    void preceding_invoice(belvarn::invoice::Invoice& invoice, Node element);
    void additional_document(belvarn::invoice::Invoice& invoice, Node element);
    void payee(belvarn::invoice::Invoice& invoice, Node element);
    void tax_representative(belvarn::invoice::Invoice& invoice, Node element);
    void delivery(belvarn::invoice::Invoice& invoice, Node element);
    void price(belvarn::invoice::InvoiceLine& line, Node element, std::string_view group, bool sub);
    void item(belvarn::invoice::InvoiceLine& line, Node element, std::string_view group);
};

// The BG-22 term of a cac:LegalMonetaryTotal child; BT-115 for any other name.
Term total_term(std::string_view name);
// An xs:date with an optional time zone; the date alone is kept.
std::optional<Date> xs_date(std::string_view text);
// Content is the trimmed text; the schemeID is kept as written, untrimmed.
belvarn::identifier::Identifier identifier(Node element);
// With a direct debit, the seller's first identifier of scheme "SEPA" becomes its
// creditor identifier (BT-90) and leaves the seller.
void move_creditor_identifier(belvarn::invoice::Invoice& invoice);

}  // namespace belvarn_formats::ubl::read
